// Grid colours read from CSS custom properties, turned into values a canvas accepts.

export interface GridColours {
  background: string;
  mutedRow: string;
  text: string;
  mutedText: string;
  border: string;
  selected: string;
  rangeBorder: string;
  singleBorder: string;
  search: string;
  hover: string;
  rowNumber: string;
  rowNumberSelected: string;
}

const SPEC: Record<keyof GridColours, [string, ...string[]]> = {
  background: ['--data-grid-background', '--bg-surface', '#fff'],
  mutedRow: ['--data-grid-row-muted-bg', 'rgb(248, 248, 248)'],
  text: ['--data-grid-foreground', 'rgb(10, 10, 10)'],
  mutedText: ['--data-grid-muted-foreground', 'rgb(115, 115, 115)'],
  border: ['--data-grid-border', 'rgb(229, 231, 235)'],
  selected: ['--data-grid-cell-selected-single-bg', 'rgba(94, 169, 198, 0.16)'],
  rangeBorder: ['--data-grid-cell-selected-border', 'rgb(163, 196, 212)'],
  singleBorder: ['--data-grid-cell-selected-single-border', '--accent-color', '#5ea9c6'],
  search: ['--data-grid-cell-search-bg', 'rgb(253, 245, 184)'],
  hover: ['--data-grid-cell-hover-bg', 'rgb(244, 248, 250)'],
  rowNumber: ['--data-grid-row-number-default-bg', '#fff'],
  rowNumberSelected: ['--data-grid-row-number-selected-bg', '#e4eef3'],
};

const DIRECT = /^(#[0-9a-f]{3,8}|hsla?\(.*\)|rgba?\(.*\))$/i;
const VAR_REF = /^var\(\s*(--[\w-]+)\s*(?:,\s*(.+))?\)$/;
const MAX_DEPTH = 6;

function resolveVariables(style: CSSStyleDeclaration, value: string, depth = 0): string {
  const match = VAR_REF.exec(value.trim());
  if (!match || depth >= MAX_DEPTH) return value.trim();
  const inner = style.getPropertyValue(match[1]!).trim();
  if (inner) return resolveVariables(style, inner, depth + 1);
  return match[2] ? resolveVariables(style, match[2], depth + 1) : '';
}

let probe: HTMLElement | null = null;

/** Anything the canvas may not parse (color-mix, named colours…) is resolved by the browser itself. */
function viaProbe(host: Element, value: string): string {
  if (!probe) {
    probe = document.createElement('span');
    probe.style.display = 'none';
  }
  host.appendChild(probe);
  probe.style.color = '';
  probe.style.color = value;
  const resolved = probe.style.color ? getComputedStyle(probe).color : '';
  probe.remove();
  return resolved;
}

function toCanvasColour(host: Element, value: string): string {
  if (!value) return '';
  if (DIRECT.test(value)) return value;
  return viaProbe(host, value);
}

export function readGridColours(element: Element): GridColours {
  const style = getComputedStyle(element);
  const out = {} as GridColours;
  for (const key of Object.keys(SPEC) as (keyof GridColours)[]) {
    const chain = SPEC[key];
    let colour = '';
    for (const entry of chain) {
      colour = entry.startsWith('--') ? toCanvasColour(element, resolveVariables(style, style.getPropertyValue(entry))) : entry;
      if (colour) break;
    }
    out[key] = colour;
  }
  return out;
}
