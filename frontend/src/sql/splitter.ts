import { STATEMENT_KEYWORDS, keywordAt } from './keywords.ts';
import { RoutineBody } from './routineBody.ts';
import {
  AT,
  BACKSLASH,
  CLOSE_PAREN,
  CR,
  DOT,
  LF,
  OPEN_PAREN,
  SEMICOLON,
  SPACE,
  TAB,
  commentEnd,
  executableOpenerLength,
  isBlank,
  isCommentClose,
  isNamePart,
  isWordStart,
  lineStartAfter,
  nameEnd,
  nextKeyword,
  quotedSectionEnd,
} from './chars.ts';

const RECENT_WORDS = 5;

/** A line whose first significant character starts a statement keyword at depth 0. */
export interface SoftCandidate {
  keyword: string;
  from: number;
  lineStart: number;
  /** End of the statement's last significant character before this one. */
  prevEnd: number;
  /** The keyword after this one, blanks and comments skipped ('' for another word). */
  nextWord: string | null;
  /** The last two depth-0 words of the statement before this one ('' for non-keywords). */
  lastWord: string;
  wordBefore: string;
  /** Which of THEN, WHEN and MATCHED occur among the last five depth-0 words. */
  recentMerge: number;
}

export const RECENT_THEN = 1;
export const RECENT_WHEN = 2;
export const RECENT_MATCHED = 4;
const NO_CANDIDATES: SoftCandidate[] = [];

/** What the soft-start rules need of a statement that has keyword lines after its first. */
export interface SoftStatement {
  hitFrom: number;
  from: number;
  to: number;
  /** The keyword the statement starts with, if it starts with a statement keyword. */
  head: string | null;
  /** The keyword after `head` ('' for another word). */
  headNext: string | null;
  /** Keyword lines after the first, in order; none inside a routine's body. */
  candidates: SoftCandidate[];
}

/** Hard statements as parallel offset lists, cheap for scripts of many thousand statements. Shared: read only. */
export interface HardSplit {
  hitFrom: number[];
  from: number[];
  to: number[];
  /** By statement index, only for statements with keyword lines after their first. */
  soft: Map<number, SoftStatement>;
}

/**
 * A DELIMITER command at `i`: its argument (empty when none is given) and where the next line
 * begins. As in the mariadb client, it is a command only as the first word of a line while no
 * statement is pending; the argument is the first word after it, the rest of the line is ignored.
 */
function delimiterCommand(text: string, i: number): { delimiter: string; next: number } | null {
  const n = text.length;
  let k = i - 1;
  while (k >= 0 && (text.charCodeAt(k) === SPACE || text.charCodeAt(k) === TAB)) k--;
  if (k >= 0 && text.charCodeAt(k) !== LF && text.charCodeAt(k) !== CR) return null;
  if (i + 9 > n || text.slice(i, i + 9).toLowerCase() !== 'delimiter') return null;
  const after = text.charCodeAt(i + 9);
  if (i + 9 < n && after !== SPACE && after !== TAB && after !== LF && after !== CR) return null;
  let e = i + 9;
  while (e < n && text.charCodeAt(e) !== LF) e++;
  const line = text.slice(i + 9, e).trim();
  const blank = line.search(/[ \t]/);
  const delimiter = blank < 0 ? line : line.slice(0, blank);
  return { delimiter, next: e < n ? e + 1 : e };
}

function nameEndBefore(text: string, i: number, delimiter: string): number {
  const first = delimiter.charCodeAt(0);
  let j = i + 1;
  while (j < text.length) {
    const c = text.charCodeAt(j);
    if (!isNamePart(c) || (c === first && text.startsWith(delimiter, j))) break;
    j++;
  }
  return j;
}

// REPLACE( and TRUNCATE( are function calls; COMMENT starts a statement only as COMMENT ON.
function startsStatement(text: string, keyword: string, end: number, following: string | null): boolean {
  if (keyword === 'REPLACE' || keyword === 'TRUNCATE') {
    let j = end;
    while (j < text.length && isBlank(text.charCodeAt(j))) j++;
    return text.charCodeAt(j) !== OPEN_PAREN;
  }
  if (keyword === 'COMMENT') return following === 'ON';
  return true;
}

class HardScanner {
  readonly out: HardSplit = { hitFrom: [], from: [], to: [], soft: new Map() };
  private delimiter: string | null = null;
  private hitFrom = 0;
  private from = -1;
  private end = -1;
  private depth = 0;
  private lineStart = 0;
  private seenLine = -1;
  private candidates = NO_CANDIDATES;
  private head: string | null = null;
  private headNext: string | null = null;
  // The last depth-0 words, a ring of five.
  private readonly recent: string[] = ['', '', '', '', ''];
  private recentCount = 0;
  private words = 0;
  // Only statements that start with CREATE can define a routine.
  private body: RoutineBody | null = null;
  // Inside "/*! … */": the comment's text is code, its "*/" one more significant mark.
  private executable = false;
  /** True once the whole text was read (no early stop). */
  complete = false;

  constructor(private readonly text: string) {}

  private finish(to: number): void {
    if (this.from >= 0 && to > this.from) {
      const out = this.out;
      this.body?.finish();
      if (this.candidates !== NO_CANDIDATES) {
        out.soft.set(out.from.length, {
          hitFrom: this.hitFrom,
          from: this.from,
          to,
          head: this.head,
          headNext: this.headNext,
          candidates: this.candidates,
        });
      }
      out.hitFrom.push(this.hitFrom);
      out.from.push(this.from);
      out.to.push(to);
    }
    this.from = -1;
  }

  private open(i: number): void {
    this.from = i;
    this.depth = 0;
    this.seenLine = -1;
    this.candidates = NO_CANDIDATES;
    this.head = null;
    this.headNext = null;
    this.recentCount = 0;
    this.words = 0;
    this.body = null;
  }

  private recentWord(back: number): string {
    return back < this.recentCount ? this.recent[(this.recentCount - 1 - back) % RECENT_WORDS]! : '';
  }

  private recentMerge(): number {
    let found = 0;
    for (let back = 0; back < RECENT_WORDS; back++) {
      const w = this.recentWord(back);
      if (w === 'THEN') found |= RECENT_THEN;
      else if (w === 'WHEN') found |= RECENT_WHEN;
      else if (w === 'MATCHED') found |= RECENT_MATCHED;
    }
    return found;
  }

  private insideRoutine(): boolean {
    return this.body !== null && this.body.isRoutine && this.body.bodyEnd < 0;
  }

  private candidate(keyword: string, i: number, following: string | null): void {
    if (i === this.from) {
      this.head = keyword;
      this.headNext = following;
      return;
    }
    if (this.insideRoutine()) return;
    if (this.candidates === NO_CANDIDATES) this.candidates = [];
    this.candidates.push({
      keyword,
      from: i,
      lineStart: this.lineStart,
      prevEnd: this.end,
      nextWord: following,
      lastWord: this.recentWord(0),
      wordBefore: this.recentWord(1),
      recentMerge: this.recentMerge(),
    });
  }

  private word(i: number, j: number, firstOnLine: boolean): void {
    const text = this.text;
    const keyword = keywordAt(text, i, j);
    // The body goes first: a pending END it closes decides whether this line may start a statement.
    if (++this.words === 1 && keyword === 'CREATE') this.body = new RoutineBody();
    this.body?.word(keyword, j);
    // Lines before the end of a routine's body (or in a body without BEGIN) belong to the
    // definition; running one of them alone would execute it instead of defining it.
    if (this.candidates !== NO_CANDIDATES && this.insideRoutine()) this.candidates = NO_CANDIDATES;
    if (firstOnLine && this.depth === 0 && STATEMENT_KEYWORDS.has(keyword)) {
      const following = nextKeyword(text, j);
      if (startsStatement(text, keyword, j, following)) this.candidate(keyword, i, following);
    }
    if (this.depth === 0) this.recent[this.recentCount++ % RECENT_WORDS] = keyword;
  }

  /** Handles the character at `i` and returns where scanning goes on. */
  private step(i: number): number {
    const text = this.text;
    const c = text.charCodeAt(i);
    if (c === LF) {
      this.lineStart = i + 1;
      return i + 1;
    }
    if (c === SPACE || c === TAB || c === CR) return i + 1;
    if ((c === 100 || c === 68) && this.from < 0) {
      const command = delimiterCommand(text, i);
      if (command) {
        // Without an argument the client refuses the line and keeps its delimiter.
        if (command.delimiter !== '') this.delimiter = command.delimiter === ';' ? null : command.delimiter;
        this.hitFrom = this.lineStart = command.next;
        return command.next;
      }
    }
    const delimiter = this.delimiter;
    if (delimiter !== null && c === delimiter.charCodeAt(0) && text.startsWith(delimiter, i)) {
      let to = i;
      while (to > this.from && isBlank(text.charCodeAt(to - 1))) to--;
      this.finish(to);
      this.hitFrom = i + delimiter.length;
      return this.hitFrom;
    }
    // The client's \g and \G ("go") end a statement like the delimiter does.
    if (c === BACKSLASH && (text.charCodeAt(i + 1) | 0x20) === 103) {
      this.finish(this.end);
      this.hitFrom = i + 2;
      return i + 2;
    }
    const opener = executableOpenerLength(text, i);
    if (opener > 0 || (this.executable && isCommentClose(text, i))) {
      if (this.from < 0) this.open(i);
      this.executable = opener > 0;
      this.seenLine = this.lineStart;
      return (this.end = i + (opener > 0 ? opener : 2));
    }
    const ce = commentEnd(text, i);
    if (ce >= 0) {
      this.lineStart = lineStartAfter(text, i, ce, this.lineStart);
      return ce;
    }
    if (c === SEMICOLON && delimiter === null) {
      if (this.from < 0) {
        this.hitFrom = i + 1;
        return i + 1;
      }
      this.body?.semicolon();
      if (this.body === null || !this.body.holdsSemicolon) {
        this.finish(this.end);
        this.hitFrom = i + 1;
        return i + 1;
      }
    } else if (this.from < 0) {
      this.open(i);
    }

    // A significant character.
    const firstOnLine = this.seenLine !== this.lineStart;
    this.seenLine = this.lineStart;
    const qe = quotedSectionEnd(text, i);
    if (qe >= 0) {
      this.lineStart = lineStartAfter(text, i, qe, this.lineStart);
      return (this.end = qe);
    }
    if (isNamePart(c)) {
      // A custom delimiter may be glued to a name: END$$.
      const j = delimiter === null ? nameEnd(text, i) : nameEndBefore(text, i, delimiter);
      const before = i > 0 ? text.charCodeAt(i - 1) : -1;
      // A qualified name (t.end) or a variable (@begin) is never a keyword.
      if (isWordStart(c) && before !== DOT && before !== AT) this.word(i, j, firstOnLine);
      return (this.end = j);
    }
    if (c === OPEN_PAREN) this.depth++;
    else if (c === CLOSE_PAREN && this.depth > 0) this.depth--;
    else if (c === SEMICOLON && delimiter !== null) this.body?.semicolon();
    return (this.end = i + 1);
  }

  run(stopAfter: number): HardSplit {
    const n = this.text.length;
    const starts = this.out.from;
    let i = 0;
    while (i < n) {
      i = this.step(i);
      // Callers that look around one offset need the statements up to the first one wholly after it.
      if (starts.length > 0 && starts[starts.length - 1]! > stopAfter) return this.out;
    }
    this.finish(this.end);
    this.complete = true;
    return this.out;
  }
}

/**
 * One pass over the text: statements end at ";" (or a DELIMITER-set delimiter) outside
 * quotes and comments, except inside an open routine body. Collects what the soft-start
 * rules need along the way. With `stopAfter`, the scan ends once a statement starting after that
 * offset is complete.
 */
export function scanHardStatements(text: string, stopAfter = Infinity): HardSplit {
  // The run markers split the whole text once typing pauses; a run or caret lookup on the same
  // text then reuses that scan instead of reading a long script again.
  if (lastFullScan !== null && lastFullScan.text === text) return lastFullScan.split;
  const scanner = new HardScanner(text);
  const split = scanner.run(stopAfter);
  if (scanner.complete) lastFullScan = { text, split };
  return split;
}

let lastFullScan: { text: string; split: HardSplit } | null = null;

/** One statement of a script as the mariadb client would send it. */
export interface ScriptStatement {
  sql: string;
  /** Offset of its first significant character in the script. */
  from: number;
  /** Line number (from 1) of that character. */
  line: number;
}

/**
 * The statements of a script, split as the mariadb client splits a file: DELIMITER lines
 * change the delimiter and belong to no statement, statements holding only comments are
 * dropped, executable comments are code. Unlike the client, a routine's BEGIN … END body
 * written without DELIMITER is kept whole as well.
 */
export function splitScript(text: string): ScriptStatement[] {
  const { from, to } = scanHardStatements(text);
  const out: ScriptStatement[] = [];
  let line = 1;
  let counted = 0;
  for (let k = 0; k < from.length; k++) {
    const start = from[k]!;
    for (let i = text.indexOf('\n', counted); i >= 0 && i < start; i = text.indexOf('\n', i + 1)) line++;
    counted = start;
    out.push({ sql: text.slice(start, to[k]), from: start, line });
  }
  return out;
}
