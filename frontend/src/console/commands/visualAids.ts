// Looks shared by the console and the code views: other occurrences of the selection, the
// overview strip, and search matches in the accent colours.

import { highlightSelectionMatches } from '@codemirror/search';
import type { Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { overviewStrip } from './overviewMarks.ts';
import { trimmedSelection } from './selectionDrawing.ts';
import './commands.css';

export const SELECTION_MATCH_MIN_LENGTH = 2;
export const SELECTION_MATCH_MAX = 500;

const look = EditorView.theme({
  '.cm-searchMatch': { backgroundColor: 'color-mix(in srgb, var(--accent-color, #3b82f6) 22%, transparent)', borderRadius: '2px' },
  '.cm-searchMatch.cm-searchMatch-selected': {
    backgroundColor: 'color-mix(in srgb, var(--accent-color, #3b82f6) 45%, transparent)',
    outline: '1px solid var(--accent-color, #3b82f6)',
  },
  '.cm-cursor, .cm-dropCursor': { borderLeftWidth: '2px' },
  '.cm-line': { lineHeight: '1.6' },
});

export function visualAids(): Extension {
  return [
    highlightSelectionMatches({ minSelectionLength: SELECTION_MATCH_MIN_LENGTH, maxMatches: SELECTION_MATCH_MAX }),
    overviewStrip(),
    trimmedSelection(),
    look,
  ];
}
