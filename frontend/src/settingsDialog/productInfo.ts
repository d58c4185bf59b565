// Build settings of the product shown in the About tab. The website comes from the build
// (VITE_PELLORY_WEBSITE, empty by default like the backend's PELLORY_WEBSITE_URL: no website row
// then); the version text is only used when the backend cannot tell its own.

const env = import.meta.env as Record<string, string | undefined>;

export const PRODUCT_WEBSITE: string = env.VITE_PELLORY_WEBSITE ?? '';
export const BUILD_VERSION: string = env.VITE_PELLORY_VERSION || '0.0.0';

/** The address without its scheme and trailing slash, as the About tab shows it. */
export function websiteHost(url: string): string {
  return url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').replace(/\/+$/, '');
}
