import { describe, expect, it } from 'vitest';
import { parseCssColour } from './colour.ts';
import { resolveEditorTheme, type EditorThemeId } from './editorThemes.ts';
import { resolveAppearance } from './appearance.ts';
import { paletteStyleSheet } from './paletteCss.ts';
import indexHtml from '../../../index.html?raw';
import { bootColours, PALETTE_IDS, PALETTE_TOKEN_NAMES, PALETTE_TOKENS, type Appearance, type PaletteId } from './palettes.ts';

describe('palette tokens', () => {
  it('every palette sets all 29 tokens in both appearances', () => {
    expect(PALETTE_TOKEN_NAMES).toHaveLength(29);
    for (const id of PALETTE_IDS) {
      for (const appearance of ['light', 'dark'] as const) {
        const tokens = PALETTE_TOKENS[id][appearance];
        expect(Object.keys(tokens).sort(), `${id} ${appearance}`).toStrictEqual([...PALETTE_TOKEN_NAMES].sort());
        for (const value of Object.values(tokens)) expect(parseCssColour(value), `${id} ${appearance} ${value}`).not.toBeNull();
      }
    }
  });

  // bg-base, surface, secondary, border, text, muted, accent, sidebar-bg, sidebar-active, editor-bg
  const telling: [PaletteId, Appearance, string][] = [
    ['pearl', 'light', '#f6f9fb #fff #eef4f7 #d9e3ea #162937 #667d8f #5ea9c6 #f6f9fb #5ea9c61f #fff'],
    ['pearl', 'dark', '#0f1419 #151b22 #111820 #263442 #e6edf3 #9aa8b5 #62b2d2 #0f1419 #62b2d224 #1e1f22'],
    ['mist', 'light', '#f8fafc #fff #ecf1f7 #d6dfea #263240 #607080 #4a7bb7 #f4f7fb #dce4f0 #fff'],
    ['mist', 'dark', '#181c22 #20262e #1c2128 #3a4450 #dce2ea #94a0b0 #6c9ad6 #1c2128 #2e3640 #1e2430'],
    ['zinc', 'light', '#fafafa #fff #f4f4f5 #e4e4e7 #18181b #71717a #2563eb #fafafa #e4e4e7 #fff'],
    ['zinc', 'dark', '#09090b #18181b #18181b #ffffff1a #fafafa #a1a1aa #3b82f6 #09090b #3f3f46 #18181b'],
    ['jetbrains', 'light', '#f8f9fb #fff #ebedf1 #d3d8e0 #1f2328 #646c77 #6c5dd3 #f2f3f5 #dde0e8 #fff'],
    ['jetbrains', 'dark', '#1e1f22 #2b2d30 #24272c #3f4248 #dfe1e5 #9a9ea6 #7b61ff #1e1f22 #3a3d44 #1e1f22'],
    ['idea', 'light', '#fafafa #fff #e6e7eb #d5d7db #2b2b2b #6a6d71 #4b6eaf #ebecf0 #d2d8e2 #fff'],
    ['idea', 'dark', '#2b2b2b #2b2b2b #2b2b2b #555657 #bbb #8b8d8f #6a87c5 #2b2b2b #484e56 #2b2b2b'],
    ['vscode', 'light', '#f3f3f3 #fff #ddd #e0e0e0 #333 #6a6a6a #007acc #f3f3f3 #dcdcdc #fff'],
    ['vscode', 'dark', '#1e1e1e #252526 #252526 #3c3c3c #ccc #858585 #007acc #252526 #3e3e42 #1e1e1e'],
  ];
  const tellingTokens = [
    '--bg-base',
    '--bg-surface',
    '--bg-secondary',
    '--border-color',
    '--text-main',
    '--text-muted',
    '--accent-color',
    '--sidebar-bg',
    '--sidebar-active',
    '--editor-bg',
  ] as const;

  it.each(telling)('%s %s has the agreed key colours', (id, appearance, values) => {
    const tokens = PALETTE_TOKENS[id][appearance];
    expect(tellingTokens.map((name) => tokens[name]).join(' ')).toBe(values);
    expect(tokens['--accent-ring'].startsWith(tokens['--accent-color'])).toBe(true);
    expect(tokens['--accent-ring-strong'].startsWith(tokens['--accent-color'])).toBe(true);
  });

  it('the start page paints exactly the palette page colours', () => {
    const html = indexHtml;
    const boot: Record<string, Record<Appearance, [string, string]>> = {};
    for (const match of html.matchAll(/(\w+): \{ light: \['(#\w+)', '(#\w+)'\], dark: \['(#\w+)', '(#\w+)'\] \}/g)) {
      const [, id, lightBg, lightFg, darkBg, darkFg] = match as unknown as string[];
      boot[id ?? ''] = { light: [lightBg ?? '', lightFg ?? ''], dark: [darkBg ?? '', darkFg ?? ''] };
    }
    expect(Object.keys(boot).sort()).toStrictEqual([...PALETTE_IDS].sort());
    for (const id of PALETTE_IDS) {
      for (const appearance of ['light', 'dark'] as const) {
        const { bg, fg } = bootColours(id, appearance);
        expect(boot[id]?.[appearance], `${id} ${appearance}`).toStrictEqual([bg, fg]);
      }
    }
  });

  it('the style sheet makes pearl the root default and scopes the others by class', () => {
    const css = paletteStyleSheet();
    expect(css).toContain(':root, :root.theme-pearl {');
    expect(css).toContain(':root.dark, :root.theme-pearl.dark {');
    for (const id of PALETTE_IDS.filter((p) => p !== 'pearl')) {
      expect(css).toContain(`:root.theme-${id} {`);
      expect(css).toContain(`:root.theme-${id}.dark {`);
    }
  });
});

describe('parseCssColour', () => {
  it.each<[string, [number, number, number, number] | null]>([
    ['#fff', [255, 255, 255, 255]],
    [' #1e1f22 ', [30, 31, 34, 255]],
    ['#ffffff1a', [255, 255, 255, 255]],
    ['#F6F9FB', [246, 249, 251, 255]],
    ['rgb(15, 20, 25)', [15, 20, 25, 255]],
    ['rgba(15, 20, 25, 0.5)', [15, 20, 25, 128]],
    ['rgba(15,20,25,0)', [15, 20, 25, 0]],
    ['#ffff', null],
    ['rgb(1, 2)', null],
    ['rgb(a, b, c)', null],
    ['hsl(0, 0%, 0%)', null],
    ['', null],
  ])('%j → %j', (text, expected) => {
    expect(parseCssColour(text)).toStrictEqual(expected);
  });
});

describe('appearance and editor theme resolution', () => {
  it.each([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('mode %s with system dark=%s is %s', (mode, prefersDark, expected) => {
    expect(resolveAppearance(mode, prefersDark)).toBe(expected);
  });

  it.each<[EditorThemeId, PaletteId, Appearance, string]>([
    ['idea-dark', 'zinc', 'light', 'idea-dark'],
    ['app', 'vscode', 'dark', 'vscode-dark'],
    ['app', 'vscode', 'light', 'vscode-light'],
    ['app', 'idea', 'dark', 'idea-dark'],
    ['app', 'idea', 'light', 'idea-light'],
    ['app', 'jetbrains', 'dark', 'jetbrains-dark'],
    ['app', 'jetbrains', 'light', 'jetbrains-light'],
    ['app', 'pearl', 'dark', 'one-dark'],
    ['app', 'mist', 'light', 'vscode-light'],
    ['app', 'zinc', 'dark', 'one-dark'],
  ])('%s with %s %s shows %s', (setting, palette, appearance, expected) => {
    expect(resolveEditorTheme(setting, palette, appearance)).toBe(expected);
  });
});
