import { SearchQuery } from '@codemirror/search';
import { EditorSelection, EditorState, type TransactionSpec } from '@codemirror/state';
import { formatDialect, mysql } from 'sql-formatter';
import { beforeAll, describe, expect, it } from 'vitest';
import { editorMenuPosition, editorMenuRows, MENU_HEIGHT, MENU_WIDTH } from './contextMenu.ts';
import { FORMAT_OPTIONS, formatChange, loadSqlFormatter, type SqlFormatter } from './formatSql.ts';
import { overviewMarks, OVERVIEW_MAX_MARKS } from './overviewMarks.ts';
import { countMatches, MATCH_COUNT_CAP, matchCounterText } from './searchCount.ts';
import { selectAllOccurrencesChange } from './selectAllOccurrences.ts';
import { roundedCorners } from './selectionDrawing.ts';

function stateOf(doc: string, anchor = 0, head = anchor): EditorState {
  return EditorState.create({ doc, selection: EditorSelection.single(anchor, head), extensions: EditorState.allowMultipleSelections.of(true) });
}

function apply(state: EditorState, spec: TransactionSpec | null): EditorState {
  expect(spec).not.toBeNull();
  return state.update(spec ?? {}).state;
}

/** Selection of `needle`'s n-th occurrence (0-based) in `doc`. */
function around(doc: string, needle: string, nth = 0): [number, number] {
  let at = -1;
  for (let i = 0; i <= nth; i++) at = doc.indexOf(needle, at + 1);
  if (at < 0) throw new Error(`${needle} not in ${doc}`);
  return [at, at + needle.length];
}

describe('formatChange', () => {
  let format: SqlFormatter;
  const reference = (text: string) => formatDialect(text, { dialect: mysql, ...FORMAT_OPTIONS });
  beforeAll(async () => {
    format = await loadSqlFormatter();
  });

  it.each([
    { label: 'a statement in the middle', doc: 'select 1;\nselect id,name from users where a=1 and b=2;\nselect 3;', part: 'select id,name from users where a=1 and b=2' },
    { label: 'the whole text by selection', doc: 'SELECT a,b FROM t', part: 'SELECT a,b FROM t' },
  ])('formats the selection in place and keeps it selected: $label', ({ doc, part }) => {
    const [from, to] = around(doc, part);
    const next = apply(stateOf(doc, to, from), formatChange(stateOf(doc, to, from), format));
    const expected = reference(part);
    expect(expected).not.toBe(part);
    expect(next.doc.toString()).toBe(doc.slice(0, from) + expected + doc.slice(to));
    const main = next.selection.main;
    expect([main.from, main.to]).toStrictEqual([from, from + expected.length]);
    expect(next.sliceDoc(main.from, main.to)).toBe(expected);
  });

  it('formats the whole document when nothing is selected, keeping the case the user wrote', () => {
    const doc = 'select Id, count(*) from Orders where status = 1 OR total > 5 group by Id;select 2';
    const next = apply(stateOf(doc, 3), formatChange(stateOf(doc, 3), format));
    expect(next.doc.toString()).toBe(reference(doc));
    expect(next.doc.toString()).toContain('select\n  Id,\n  count(*)\nfrom\n  Orders');
    expect(next.doc.toString()).toContain('\n  OR total > 5');
    expect(next.doc.toString()).toContain('Id;\n\nselect\n  2');
    expect(next.selection.main.empty).toBe(true);
  });

  it.each([
    { label: 'a blank document', doc: '  \n\t', anchor: 0, head: 0 },
    { label: 'a blank selection', doc: 'select 1;   select 2', anchor: 9, head: 12 },
    { label: 'text already formatted', doc: 'select\n  1', anchor: 0, head: 0 },
  ])('does nothing for $label', ({ doc, anchor, head }) => {
    expect(formatChange(stateOf(doc, anchor, head), format)).toBeNull();
  });

  it.each([
    { label: 'document', anchor: 0, head: 0 },
    { label: 'selection', anchor: 0, head: 6 },
  ])('leaves the text alone when the formatter fails on the $label', ({ anchor, head }) => {
    const failing: SqlFormatter = () => {
      throw new Error('Parse error: Unexpected "§"');
    };
    expect(formatChange(stateOf('select 1', anchor, head), failing)).toBeNull();
  });
});

describe('selectAllOccurrencesChange', () => {
  it.each([
    { label: 'one letter three times', doc: 'a+a+a', pick: ['a', 1] as const, ranges: [[0, 1], [2, 3], [4, 5]], main: 1 },
    { label: 'case-sensitive', doc: 'id ID id Id', pick: ['id', 0] as const, ranges: [[0, 2], [6, 8]], main: 0 },
    { label: 'non-overlapping, left to right', doc: 'aaaaa', pick: ['aa', 0] as const, ranges: [[0, 2], [2, 4]], main: 0 },
    { label: 'the main range stays where the user was', doc: 'x.name, y.name, z.name', pick: ['name', 2] as const, ranges: [[2, 6], [10, 14], [18, 22]], main: 2 },
  ])('$label', ({ doc, pick, ranges, main }) => {
    const [from, to] = around(doc, pick[0], pick[1]);
    const next = apply(stateOf(doc, from, to), selectAllOccurrencesChange(stateOf(doc, from, to)));
    expect(next.selection.ranges.map((range) => [range.from, range.to])).toStrictEqual(ranges);
    expect(next.selection.mainIndex).toBe(main);
  });

  it('does nothing with an empty selection', () => {
    expect(selectAllOccurrencesChange(stateOf('a a a', 2))).toBeNull();
  });
});

describe('search counter', () => {
  const counter = (doc: string, search: string, selection: [number, number], options: { regexp?: boolean; caseSensitive?: boolean } = {}) =>
    matchCounterText(countMatches(stateOf(doc, ...selection), new SearchQuery({ search, literal: true, ...options })), 'No matches');

  it.each([
    { label: 'selection on the third match', doc: 'ab ab ab ab ab', search: 'ab', selection: around('ab ab ab ab ab', 'ab', 2), text: '3/5' },
    { label: 'selection on no match counts as the first', doc: 'ab ab ab', search: 'ab', selection: [1, 1] as [number, number], text: '1/3' },
    { label: 'case-insensitive by default', doc: 'Id id ID', search: 'id', selection: [0, 0] as [number, number], text: '1/3' },
    { label: 'match case', doc: 'Id id ID', search: 'id', selection: [3, 5] as [number, number], caseSensitive: true, text: '1/1' },
    { label: 'regular expression', doc: 'a1 b22 c333', search: '\\d+', selection: [4, 6] as [number, number], regexp: true, text: '2/3' },
    { label: 'no find text', doc: 'abc', search: '', selection: [0, 0] as [number, number], text: 'No matches' },
    { label: 'no match', doc: 'abc', search: 'z', selection: [0, 0] as [number, number], text: 'No matches' },
    { label: 'a pattern that does not compile', doc: 'a(b', search: 'a(', selection: [0, 0] as [number, number], regexp: true, text: 'No matches' },
    { label: 'exactly the cap', doc: 'x'.repeat(MATCH_COUNT_CAP), search: 'x', selection: [0, 1] as [number, number], text: '1/1000' },
    { label: '1500 matches, on the first', doc: 'x '.repeat(1500), search: 'x', selection: [0, 1] as [number, number], text: '1/1000+' },
  ])('$label: $text', ({ doc, search, selection, text, ...options }) => {
    expect(counter(doc, search, selection, options)).toBe(text);
  });
});

describe('editor context menu', () => {
  const rows = (state: EditorState) =>
    editorMenuRows(state).map((row) => (row === 'separator' ? '—' : `${row.id}:${row.labelKey}:${row.enabled ? 'on' : 'off'}`));

  it.each([
    {
      label: 'without a selection',
      state: stateOf('select 1', 3),
      expected: [
        'cut:sqlEditor.contextMenu.cut:off',
        'copy:sqlEditor.contextMenu.copy:off',
        'paste:sqlEditor.contextMenu.paste:on',
        '—',
        'format:sqlEditor.contextMenu.formatDocument:on',
        'find:sqlEditor.contextMenu.find:on',
        'replace:sqlEditor.contextMenu.replace:on',
        'select-all:sqlEditor.contextMenu.selectAll:on',
        '—',
        'save:sqlEditor.contextMenu.saveScript:on',
      ],
    },
    {
      label: 'with a selection',
      state: stateOf('select 1', 0, 6),
      expected: [
        'cut:sqlEditor.contextMenu.cut:on',
        'copy:sqlEditor.contextMenu.copy:on',
        'paste:sqlEditor.contextMenu.paste:on',
        '—',
        'format:sqlEditor.contextMenu.formatSelection:on',
        'find:sqlEditor.contextMenu.find:on',
        'replace:sqlEditor.contextMenu.replace:on',
        'select-all:sqlEditor.contextMenu.selectAll:on',
        '—',
        'save:sqlEditor.contextMenu.saveScript:on',
      ],
    },
  ])('entries $label', ({ state, expected }) => {
    expect(rows(state)).toStrictEqual(expected);
  });

  it.each([
    { label: 'inside the window', at: [300, 200], window: [1200, 800], expected: [300, 200] },
    { label: 'near the right and bottom edges', at: [1150, 700], window: [1200, 800], expected: [1200 - MENU_WIDTH - 12, 800 - MENU_HEIGHT - 12] },
    { label: 'near the top left corner', at: [2, 3], window: [1200, 800], expected: [8, 8] },
    { label: 'a window smaller than the menu', at: [100, 100], window: [200, 300], expected: [8, 8] },
  ])('opens $label', ({ at, window, expected }) => {
    const position = editorMenuPosition(at[0] ?? 0, at[1] ?? 0, window[0] ?? 0, window[1] ?? 0);
    expect([position.x, position.y]).toStrictEqual(expected);
  });
});

describe('overviewMarks', () => {
  const doc = ['select name', 'from t', 'where name = 1 and name > 0', 'order by id', 'limit name'].join('\n');
  const marksFor = (text: string, from: number, to: number) =>
    overviewMarks(stateOf(text, from, to)).map((mark) => `${mark.line}@${mark.ratio}${mark.current ? '*' : ''}`);

  it('marks each line holding the selected text once, the selected line stronger', () => {
    const [from, to] = around(doc, 'name', 1);
    expect(marksFor(doc, from, to)).toStrictEqual(['1@0', '3@0.5*', '5@1']);
  });

  it.each([
    { label: 'one character', text: 'a a a', from: 0, to: 1 },
    { label: 'a blank selection', text: 'a   a   a', from: 1, to: 4 },
    { label: 'a line break', text: 'ab\nab\nab', from: 0, to: 4 },
    { label: 'over 200 characters', text: `${'y'.repeat(201)}\n${'y'.repeat(201)}`, from: 0, to: 201 },
  ])('none for $label', ({ text, from, to }) => {
    expect(marksFor(text, from, to)).toStrictEqual([]);
  });

  it('stops at the mark limit', () => {
    const text = Array.from({ length: OVERVIEW_MAX_MARKS + 50 }, () => 'ab').join('\n');
    const marks = overviewMarks(stateOf(text, 0, 2));
    expect(marks).toHaveLength(OVERVIEW_MAX_MARKS);
    expect(marks[0]).toStrictEqual({ line: 1, ratio: 0, current: true });
  });
});

describe('roundedCorners', () => {
  const row = (left: number, right: number, top: number) => ({ left, right, top, bottom: top + 20 });
  it.each([
    { label: 'a single row: all four', rows: [row(10, 90, 0)], radii: [[3, 3, 3, 3]] },
    {
      label: 'a row under a longer one: the shared corners square, the outer ones round',
      rows: [row(40, 200, 0), row(0, 100, 20)],
      radii: [
        [3, 3, 3, 0],
        [3, 0, 3, 3],
      ],
    },
    {
      label: 'rows aligned on the left: left edge continuous',
      rows: [row(0, 100, 0), row(0, 60, 20), row(0.5, 140, 40)],
      radii: [
        [3, 3, 3, 0],
        [0, 0, 0, 0],
        [0, 3, 3, 3],
      ],
    },
    {
      label: 'rows further apart than 1.5 px are separate',
      rows: [row(0, 100, 0), row(0, 100, 22)],
      radii: [
        [3, 3, 3, 3],
        [3, 3, 3, 3],
      ],
    },
  ])('$label', ({ rows, radii }) => {
    expect(roundedCorners(rows)).toStrictEqual(radii);
  });
});
