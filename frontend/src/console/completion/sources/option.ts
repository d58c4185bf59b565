// One entry of the completion list, before it is handed to the editor.

export type OptionType = 'column' | 'table' | 'schema' | 'function' | 'snippet' | 'keyword';

export interface CompletionOption {
  label: string;
  type: OptionType;
  detail?: string;
  info?: string;
  /** Text to insert; a snippet template for snippet and function options. */
  apply: string;
  boost: number;
  /** A finer look for the popup than the type gives (join conditions). */
  icon?: 'join';
}

export const TYPE_BONUS: Readonly<Record<OptionType, number>> = {
  column: 180,
  table: 160,
  schema: 120,
  function: 90,
  snippet: 40,
  keyword: 0,
};

/** Highest first by boost plus type bonus; the first option of each type and label stays. */
export function finishOptions(options: CompletionOption[]): CompletionOption[] {
  const sorted = [...options].sort((a, b) => b.boost + TYPE_BONUS[b.type] - (a.boost + TYPE_BONUS[a.type]));
  const seen = new Set<string>();
  return sorted.filter((option) => {
    const key = `${option.type}\u0000${option.label}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
