// The catalogue texts completion shows beside its options.

import { i18next } from '../../../i18n/index.ts';

export type CompletionTextKey =
  | 'completion.detail.selectAlias'
  | 'completion.detail.nonAggregated'
  | 'completion.detail.aliasFor'
  | 'completion.detail.relatedByOwn'
  | 'completion.detail.relatedByOther'
  | 'completion.detail.schema'
  | 'completion.detail.function'
  | 'completion.detail.windowFunction'
  | 'completion.detail.joinForeignKey'
  | 'completion.detail.joinCompositeForeignKey'
  | 'completion.detail.join'
  | 'completion.detail.joinComposite'
  | 'completion.detail.columnCount'
  | 'completion.detail.nullValue'
  | 'completion.detail.stringLiteral'
  | 'completion.detail.numericLiteral'
  | 'completion.detail.booleanValue'
  | 'completion.detail.notNull'
  | 'completion.starLabel'
  | 'completion.info.type'
  | 'completion.info.nullableNo'
  | 'completion.info.nullableYes'
  | 'completion.info.comment';

export type CompletionTexts = (key: CompletionTextKey, params?: Record<string, string | number>) => string;

export const catalogueTexts: CompletionTexts = (key, params) => i18next.t(key, params ?? {});

/** A function's description, or the generic word when the catalogue has none for it. */
export function functionDescription(name: string, texts: CompletionTexts): string {
  const key = `completion.functions.${name}`;
  return i18next.exists(key) ? String(i18next.t(key as never)) : texts('completion.detail.function');
}
