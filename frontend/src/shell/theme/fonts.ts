// Font stacks offered for the UI and the editor. The stack text itself is the stored value.

export interface FontChoice {
  /** Family name shown as is, or a catalogue key for choices that are not a family name. */
  label: string;
  labelKey?: 'editorThemes.systemMono';
  stack: string;
}

export const JETBRAINS_MONO_STACK = "'JetBrains Mono', 'Fira Code', monospace";
export const GEIST_TABULAR_STACK =
  '"Geist Variable Tabular", "Geist Variable", "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Segoe UI", system-ui, sans-serif';
export const FIRA_CODE_STACK = "'Fira Code', 'Cascadia Code', 'Cascadia Mono', 'JetBrains Mono', monospace";
export const CASCADIA_CODE_STACK = "'Cascadia Code', 'Cascadia Mono', monospace";
export const SOURCE_CODE_PRO_STACK = "'Source Code Pro', monospace";
export const SF_MONO_STACK = "'SF Mono', Menlo, monospace";
export const CONSOLAS_STACK = "'Consolas', 'Courier New', monospace";
export const SYSTEM_MONO_STACK = 'ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, monospace';

const jetbrains: FontChoice = { label: 'JetBrains Mono', stack: JETBRAINS_MONO_STACK };
const geist: FontChoice = { label: 'Geist Variable Tabular', stack: GEIST_TABULAR_STACK };
const fira: FontChoice = { label: 'Fira Code', stack: FIRA_CODE_STACK };
const cascadia: FontChoice = { label: 'Cascadia Code', stack: CASCADIA_CODE_STACK };
const sourceCodePro: FontChoice = { label: 'Source Code Pro', stack: SOURCE_CODE_PRO_STACK };
const sfMono: FontChoice = { label: 'SF Mono / Menlo', stack: SF_MONO_STACK };
const consolas: FontChoice = { label: 'Consolas', stack: CONSOLAS_STACK };
const systemMono: FontChoice = { label: 'System Monospace', labelKey: 'editorThemes.systemMono', stack: SYSTEM_MONO_STACK };

/** UI font choices in dialog order. */
export const UI_FONT_CHOICES: readonly FontChoice[] = [jetbrains, geist, fira, cascadia, sourceCodePro, sfMono, consolas, systemMono];

/** Editor font choices in dialog order (no proportional stack). */
export const EDITOR_FONT_CHOICES: readonly FontChoice[] = [fira, jetbrains, cascadia, sourceCodePro, sfMono, consolas, systemMono];

export const DEFAULT_UI_FONT = JETBRAINS_MONO_STACK;
export const DEFAULT_EDITOR_FONT = JETBRAINS_MONO_STACK;

export function normalizeUiFontFamily(value: unknown): string {
  if (typeof value !== 'string') return DEFAULT_UI_FONT;
  const trimmed = value.trim();
  return UI_FONT_CHOICES.some((choice) => choice.stack === trimmed) ? trimmed : DEFAULT_UI_FONT;
}

/**
 * Older records and hand edits hold free font lists; map them to the nearest offered stack
 * by the family names they contain, first match wins.
 */
export function normalizeEditorFontFamily(value: unknown): string {
  if (typeof value !== 'string') return DEFAULT_EDITOR_FONT;
  const text = value.trim();
  if (!text) return DEFAULT_EDITOR_FONT;
  if (EDITOR_FONT_CHOICES.some((choice) => choice.stack === text)) return text;
  if (text.includes('JetBrains Mono') && !text.includes('Cascadia') && !text.includes('Fira Code')) return JETBRAINS_MONO_STACK;
  if (text.includes('Fira Code')) return FIRA_CODE_STACK;
  if (text.includes('Cascadia')) return CASCADIA_CODE_STACK;
  if (text.includes('Source Code Pro')) return SOURCE_CODE_PRO_STACK;
  if (text.includes('SF Mono') || text.includes('Menlo')) return SF_MONO_STACK;
  if (text.includes('Consolas')) return CONSOLAS_STACK;
  if (text.includes('ui-monospace') || text === 'monospace') return SYSTEM_MONO_STACK;
  return DEFAULT_EDITOR_FONT;
}
