// The fonts the product ships (Latin only): JetBrains Mono, the default for UI and editor, is
// bundled and preloaded; Fira Code, Source Code Pro and Geist load when a setting picks them.

import '@fontsource/jetbrains-mono/latin-400.css';
import '@fontsource/jetbrains-mono/latin-500.css';
import '@fontsource/jetbrains-mono/latin-600.css';
import '@fontsource/jetbrains-mono/latin-700.css';
import jetbrainsMonoRegular from '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-400-normal.woff2?url';
import { firstFamily, loaderFamilyFor, type ShippedFamily } from './families.ts';

const loaders: Record<ShippedFamily, () => Promise<unknown>> = {
  'JetBrains Mono': () => Promise.resolve(),
  'Fira Code': () =>
    Promise.all([
      import('@fontsource/fira-code/latin-400.css'),
      import('@fontsource/fira-code/latin-500.css'),
      import('@fontsource/fira-code/latin-600.css'),
      import('@fontsource/fira-code/latin-700.css'),
    ]),
  'Source Code Pro': () =>
    Promise.all([
      import('@fontsource/source-code-pro/latin-400.css'),
      import('@fontsource/source-code-pro/latin-500.css'),
      import('@fontsource/source-code-pro/latin-600.css'),
      import('@fontsource/source-code-pro/latin-700.css'),
    ]),
  Geist: () => import('./geist.ts').then((geist) => geist.registerGeist()),
};

const started = new Map<ShippedFamily, Promise<unknown>>();

/** Loads the shipped font a stack asks for first, once; stacks of system fonts load nothing. */
export function ensureFontFor(stack: string): Promise<unknown> {
  const family = loaderFamilyFor(firstFamily(stack));
  if (!family) return Promise.resolve();
  let loading = started.get(family);
  if (!loading) {
    loading = loaders[family]().catch((error: unknown) => console.error('Failed to load font', error));
    started.set(family, loading);
  }
  return loading;
}

/** Asks the browser for the default font before any text needs it. */
export function preloadDefaultFont(doc: Document = document): void {
  if (doc.head.querySelector('link[data-pellory-font-preload]')) return;
  const link = doc.createElement('link');
  link.rel = 'preload';
  link.as = 'font';
  link.type = 'font/woff2';
  link.crossOrigin = 'anonymous';
  link.href = jetbrainsMonoRegular;
  link.dataset.pelloryFontPreload = '';
  doc.head.appendChild(link);
}

interface FontSettingsSource {
  getState(): { uiFontFamily: string; editorFontFamily: string };
  subscribe(listener: (state: { uiFontFamily: string; editorFontFamily: string }) => void): () => void;
}

/** Keeps the chosen UI and editor fonts loaded as the settings change. */
export function followFontSettings(settings: FontSettingsSource): () => void {
  const apply = (state: { uiFontFamily: string; editorFontFamily: string }) => {
    void ensureFontFor(state.uiFontFamily);
    void ensureFontFor(state.editorFontFamily);
  };
  apply(settings.getState());
  return settings.subscribe(apply);
}
