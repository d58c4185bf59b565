// Fixed geometry shared by the painter, the table rendering and hit testing.

export const ROW_HEIGHT = 26;
export const ROW_NUMBER_WIDTH = 48;
export const MIN_COLUMN_WIDTH = 60;
export const FALLBACK_COLUMN_WIDTH = 180;
export const CELL_PADDING = 12;
/** Columns this far outside the viewport are still painted so a short scroll shows no gap. */
export const HORIZONTAL_MARGIN = 900;
