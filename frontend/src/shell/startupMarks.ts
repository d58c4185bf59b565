// Performance marks of the start-up; bench/ui_startup.mjs reads them by these names.

/** The first frame that shows the main view. */
export const MAIN_VIEW_PAINTED_MARK = 'pellory:main-view-painted';
/** The window was shown (in a browser, where there is no hidden window: when it would have been). */
export const WINDOW_SHOWN_MARK = 'pellory:window-shown';
