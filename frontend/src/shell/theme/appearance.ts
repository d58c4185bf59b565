// Applying appearance, palette, fonts and scale to the document.

import { bootColours, PALETTE_ROOT_CLASSES, type Appearance, type PaletteId, type ThemeMode } from './palettes.ts';
import { parseCssColour, type Rgba } from './colour.ts';

/** The start page's fixed pre-script colours (index.html). */
const BOOT_STYLE_ID = 'pellory-boot-style';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function systemPrefersDark(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
  } catch {
    return false;
  }
}

/** Calls back with the new preference whenever the system switches; returns the unsubscribe. */
export function watchSystemPreference(listener: (prefersDark: boolean) => void): () => void {
  if (typeof matchMedia !== 'function') return () => {};
  const query = matchMedia(DARK_QUERY);
  const onChange = (event: MediaQueryListEvent) => listener(event.matches);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

export function resolveAppearance(mode: ThemeMode, prefersDark: boolean): Appearance {
  if (mode === 'system') return prefersDark ? 'dark' : 'light';
  return mode;
}

/** Sets classes and colour scheme so the new colours snap in without transitions. */
export function applyAppearanceToDocument(doc: Document, appearance: Appearance, palette: PaletteId): void {
  const root = doc.documentElement;
  root.classList.add('disable-transitions');
  root.classList.toggle('dark', appearance === 'dark');
  root.classList.remove(...PALETTE_ROOT_CLASSES);
  root.classList.add(`theme-${palette}`);
  root.style.colorScheme = appearance;
  // The start-up script painted fixed colours inline; from here on the tokens decide.
  for (const element of [root, doc.body]) {
    element?.style.removeProperty('background-color');
    element?.style.removeProperty('color');
  }
  doc.getElementById('root')?.style.removeProperty('background-color');
  doc.getElementById(BOOT_STYLE_ID)?.remove();
  if (doc.body) doc.body.dataset.theme = appearance;
  // Force the new styles now, then let transitions run again from the next frame on.
  void getComputedStyle(root).getPropertyValue('--bg-base');
  const view = doc.defaultView;
  const restore = () => root.classList.remove('disable-transitions');
  if (view && typeof view.requestAnimationFrame === 'function') view.requestAnimationFrame(restore);
  else restore();
}

/** What the page currently shows, as left by the start-up script or the last application. */
export function documentAppearance(doc: Document): { appearance: Appearance; palette: PaletteId | null } {
  const root = doc.documentElement;
  const paletteClass = [...root.classList].find((name) => PALETTE_ROOT_CLASSES.includes(name));
  return {
    appearance: root.classList.contains('dark') ? 'dark' : 'light',
    palette: paletteClass ? (paletteClass.slice('theme-'.length) as PaletteId) : null,
  };
}

/** The window colour: the page's computed `--bg-base`, else the palette's boot background. */
export function windowBackgroundColour(doc: Document, palette: PaletteId | null, appearance: Appearance): Rgba {
  let computed = '';
  try {
    computed = getComputedStyle(doc.documentElement).getPropertyValue('--bg-base');
  } catch {
    computed = '';
  }
  return parseCssColour(computed) ?? parseCssColour(bootColours(palette ?? 'zinc', appearance).bg) ?? [255, 255, 255, 255];
}

export type PlatformOs = 'darwin' | 'windows' | 'linux';
const PLATFORM_CLASSES = ['platform-darwin', 'platform-windows', 'platform-linux'];

/** First guess from the browser, before the host has been asked. */
export function platformFromUserAgent(userAgent: string, platform: string): PlatformOs | null {
  if (/windows|win32|win64/i.test(userAgent) || /^win/i.test(platform)) return 'windows';
  if (/linux/i.test(userAgent) && !/android/i.test(userAgent)) return 'linux';
  return null;
}

export function setPlatformClass(body: HTMLElement, os: string | null): void {
  body.classList.remove(...PLATFORM_CLASSES);
  if (os === 'darwin' || os === 'windows' || os === 'linux') body.classList.add(`platform-${os}`);
}

export interface FontSettings {
  uiScale: number;
  uiFontFamily: string;
  editorFontSize: number;
  editorFontFamily: string;
}

/** The UI scale sizes rows, controls and the editor font through tokens, not the whole page. */
export function applyFontsAndScale(doc: Document, fonts: FontSettings): void {
  const root = doc.documentElement;
  root.style.setProperty('--ui-scale', String(fonts.uiScale));
  root.style.setProperty('--font-sans', fonts.uiFontFamily);
  root.style.setProperty('--font-grid', fonts.uiFontFamily);
  root.style.fontFamily = 'var(--font-sans)';
  if (doc.body) doc.body.style.fontFamily = 'var(--font-sans)';
  root.style.setProperty('--editor-font-size', `${Math.round(fonts.editorFontSize * fonts.uiScale)}px`);
  root.style.setProperty('--editor-font-family', fonts.editorFontFamily);
}
