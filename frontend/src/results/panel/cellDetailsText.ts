// The text the cell details dialog shows in each mode.

import { valueText } from '../grid/cellText.ts';
import type { CellViewMode } from './dialogStore.ts';

export interface CellDetailsTexts {
  invalidJson(value: string): string;
  invalidUrl(value: string): string;
}

export function cellDetailsText(value: unknown, mode: CellViewMode, texts: CellDetailsTexts): string {
  const text = valueText(value);
  if (text === null) return 'NULL';
  if (mode === 'json') {
    try {
      return JSON.stringify(JSON.parse(text), null, 2);
    } catch {
      return texts.invalidJson(text);
    }
  }
  if (mode === 'urldecode') {
    try {
      return decodeURIComponent(text);
    } catch {
      return texts.invalidUrl(text);
    }
  }
  return text;
}
