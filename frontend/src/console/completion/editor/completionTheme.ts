// The completion popup in the app's palette: a letter badge per kind, the detail muted beside it.

import { EditorView } from '@codemirror/view';

const BADGES: Record<string, [letter: string, colour: string]> = {
  column: ['C', 'var(--accent-color)'],
  table: ['T', 'var(--success-color)'],
  schema: ['D', 'var(--warning-color)'],
  function: ['ƒ', 'var(--accent-hover)'],
  snippet: ['S', 'var(--text-muted)'],
  keyword: ['K', 'var(--text-subtle)'],
  join: ['⋈', 'var(--success-color)'],
};

const badgeRules = Object.fromEntries(
  Object.entries(BADGES).map(([type, [letter, colour]]) => [
    `.cm-completionIcon-${type}:after`,
    { content: `"${letter}"`, color: colour, borderColor: colour },
  ]),
);

export const completionTheme = EditorView.theme({
  '.cm-tooltip.cm-tooltip-autocomplete': {
    background: 'var(--bg-surface)',
    border: '1px solid var(--border-color)',
    borderRadius: 'var(--radius-sm)',
    boxShadow: 'var(--shadow-md)',
    overflow: 'hidden',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul': {
    fontFamily: 'inherit',
    maxHeight: '18em',
    minWidth: '260px',
    maxWidth: 'min(720px, 70vw)',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li': {
    padding: '2px 10px 2px 4px',
    lineHeight: '1.6',
    color: 'var(--text-main)',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li[aria-selected]': {
    background: 'var(--accent-light)',
    color: 'var(--text-main)',
  },
  '.cm-completionIcon': {
    width: '1.4em',
    padding: '0',
    marginRight: '6px',
    opacity: '1',
    textAlign: 'center',
  },
  '.cm-completionIcon:after': {
    display: 'inline-block',
    width: '1.25em',
    height: '1.25em',
    lineHeight: '1.15em',
    fontSize: '0.8em',
    fontWeight: '600',
    border: '1px solid',
    borderRadius: '3px',
    boxSizing: 'border-box',
  },
  ...badgeRules,
  '.cm-completionDetail': {
    fontStyle: 'normal',
    color: 'var(--text-muted)',
    marginLeft: '1em',
    whiteSpace: 'nowrap',
    overflow: 'hidden',
    textOverflow: 'ellipsis',
  },
  '.cm-completionMatchedText': { textDecoration: 'none', fontWeight: '600' },
  '.cm-tooltip.cm-completionInfo': {
    background: 'var(--bg-surface)',
    border: '1px solid var(--border-color)',
    color: 'var(--text-main)',
    whiteSpace: 'pre-line',
    padding: '4px 8px',
  },
});
