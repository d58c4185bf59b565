// Builds the palette style sheet from the token table, so the colours live in one place.

import { PALETTE_IDS, PALETTE_TOKENS, type PaletteTokens } from './palettes.ts';

function block(selector: string, tokens: PaletteTokens): string {
  const lines = Object.entries(tokens).map(([name, value]) => `  ${name}: ${value};`);
  return `${selector} {\n${lines.join('\n')}\n}`;
}

export function paletteStyleSheet(): string {
  const blocks: string[] = [];
  for (const id of PALETTE_IDS) {
    // Pearl doubles as the root default, so a page without a palette class still has colours.
    const light = id === 'pearl' ? ':root, :root.theme-pearl' : `:root.theme-${id}`;
    const dark = id === 'pearl' ? ':root.dark, :root.theme-pearl.dark' : `:root.theme-${id}.dark`;
    blocks.push(block(light, PALETTE_TOKENS[id].light), block(dark, PALETTE_TOKENS[id].dark));
  }
  return blocks.join('\n');
}

const STYLE_ID = 'pellory-palettes';

/** Adds the palette sheet once; it comes first so other sheets may refine tokens. */
export function installPaletteStyles(doc: Document = document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = STYLE_ID;
  style.textContent = paletteStyleSheet();
  doc.head.prepend(style);
}
