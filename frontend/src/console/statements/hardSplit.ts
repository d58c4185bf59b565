import { RoutineBody } from './routineBody.ts';
import {
  CR,
  LF,
  SPACE,
  TAB,
  commentEnd,
  isBlank,
  isNamePart,
  isWordStart,
  lineStartAfter,
  nameEnd,
  nextWord,
  quotedSectionEnd,
  trimBlanks,
} from './scanner.ts';

const SEMICOLON = 59;
const OPEN_PAREN = 40;
const CLOSE_PAREN = 41;
const DOT = 46;
const AT = 64;
// Longer words are never looked up; keep them as a placeholder instead of copying them.
const LONGEST_KEYWORD = 10;
const LONG_WORD = '#';
const RECENT_WORDS = 5;

export const STATEMENT_KEYWORDS = new Set([
  'SELECT', 'WITH', 'CREATE', 'ALTER', 'DROP', 'INSERT', 'UPDATE', 'DELETE', 'MERGE', 'REPLACE',
  'TRUNCATE', 'GRANT', 'REVOKE', 'COMMENT', 'EXPLAIN', 'SHOW', 'DESCRIBE', 'DESC', 'USE', 'SET',
  'CALL', 'EXEC', 'EXECUTE', 'BEGIN', 'COMMIT', 'ROLLBACK', 'DECLARE', 'ANALYZE', 'VACUUM',
  'PRAGMA', 'REFRESH', 'COPY', 'HANDLER', 'LOAD', 'OPTIMIZE', 'REPAIR',
]);

/** A line whose first significant character starts a statement keyword at depth 0. */
export interface SoftCandidate {
  keyword: string;
  from: number;
  lineStart: number;
  /** End of the statement's last significant character before this one. */
  prevEnd: number;
  /** The last depth-0 words of the statement before this one, oldest first. */
  recentWords: readonly string[];
  /** The word after the keyword (blanks and comments skipped), upper-cased. */
  nextWord: string | null;
}

export interface HardStatement {
  hitFrom: number;
  from: number;
  to: number;
  candidates: SoftCandidate[];
  routine: boolean;
  /** End of a routine's BEGIN … END body, -1 when it has none or it is not closed. */
  routineBodyEnd: number;
}

/** A DELIMITER command at `i`: its argument and where the next line begins. */
function delimiterCommand(text: string, i: number): { delimiter: string; next: number } | null {
  const n = text.length;
  let k = i - 1;
  while (k >= 0 && (text.charCodeAt(k) === SPACE || text.charCodeAt(k) === TAB)) k--;
  if (k >= 0 && text.charCodeAt(k) !== LF && text.charCodeAt(k) !== CR) return null;
  if (i + 10 > n || text.slice(i, i + 9).toLowerCase() !== 'delimiter') return null;
  const after = text.charCodeAt(i + 9);
  if (after !== SPACE && after !== TAB) return null;
  let e = i + 10;
  while (e < n && text.charCodeAt(e) !== LF && text.charCodeAt(e) !== CR) e++;
  const delimiter = trimBlanks(text.slice(i + 10, e));
  if (delimiter === '') return null;
  let next = e;
  if (next < n) next += text.charCodeAt(next) === CR && text.charCodeAt(next + 1) === LF ? 2 : 1;
  return { delimiter, next };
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

/**
 * One pass over the text: statements end at ";" (or a DELIMITER-set delimiter) outside
 * quotes and comments, except inside an open routine body. Collects what the soft-start
 * rules need along the way.
 */
export function scanHardStatements(text: string): HardStatement[] {
  const n = text.length;
  const out: HardStatement[] = [];
  let delimiter: string | null = null;
  let hitFrom = 0;
  let from = -1;
  let end = -1;
  let depth = 0;
  let lineStart = 0;
  let seenLine = -1;
  let candidates: SoftCandidate[] = [];
  let recent: string[] = [];
  let body = new RoutineBody();

  const finish = (to: number): void => {
    if (from >= 0 && to > from) {
      body.finish();
      out.push({ hitFrom, from, to, candidates, routine: body.isRoutine, routineBodyEnd: body.bodyEnd });
    }
    from = -1;
  };

  let i = 0;
  while (i < n) {
    const c = text.charCodeAt(i);
    if (c === LF) {
      lineStart = i + 1;
      i++;
      continue;
    }
    if (c === SPACE || c === TAB || c === CR) {
      i++;
      continue;
    }
    if (c === 100 || c === 68) {
      const command = delimiterCommand(text, i);
      if (command) {
        finish(end);
        delimiter = command.delimiter === ';' ? null : command.delimiter;
        i = command.next;
        hitFrom = i;
        lineStart = i;
        continue;
      }
    }
    if (delimiter !== null && c === delimiter.charCodeAt(0) && text.startsWith(delimiter, i)) {
      let to = i;
      while (to > from && isBlank(text.charCodeAt(to - 1))) to--;
      finish(to);
      i += delimiter.length;
      hitFrom = i;
      continue;
    }
    const ce = commentEnd(text, i);
    if (ce >= 0) {
      lineStart = lineStartAfter(text, i, ce, lineStart);
      i = ce;
      continue;
    }
    if (c === SEMICOLON && delimiter === null) {
      if (from >= 0) {
        body.semicolon();
        if (!body.holdsSemicolon) {
          finish(end);
          i++;
          hitFrom = i;
          continue;
        }
      } else {
        i++;
        hitFrom = i;
        continue;
      }
    }

    // A significant character.
    if (from < 0) {
      from = i;
      depth = 0;
      seenLine = -1;
      candidates = [];
      recent = [];
      body = new RoutineBody();
    }
    const firstOnLine = seenLine !== lineStart;
    seenLine = lineStart;

    const qe = quotedSectionEnd(text, i, delimiter === null);
    if (qe >= 0) {
      lineStart = lineStartAfter(text, i, qe, lineStart);
      end = i = qe;
      continue;
    }
    if (isNamePart(c)) {
      // A custom delimiter may be glued to a name: END$$.
      const j = delimiter === null ? nameEnd(text, i) : nameEndBefore(text, i, delimiter);
      const before = i > 0 ? text.charCodeAt(i - 1) : -1;
      // A qualified name (t.end) or a variable (@begin) is never a keyword.
      if (isWordStart(c) && before !== DOT && before !== AT) {
        const word = j - i <= LONGEST_KEYWORD ? text.slice(i, j).toUpperCase() : LONG_WORD;
        if (firstOnLine && depth === 0 && STATEMENT_KEYWORDS.has(word)) {
          const following = nextWord(text, j);
          if (startsStatement(text, word, j, following)) {
            candidates.push({ keyword: word, from: i, lineStart, prevEnd: end, recentWords: recent.slice(), nextWord: following });
          }
        }
        if (depth === 0) {
          recent.push(word);
          if (recent.length > RECENT_WORDS) recent.shift();
        }
        body.word(word, j);
      }
      end = i = j;
      continue;
    }
    if (c === OPEN_PAREN) depth++;
    else if (c === CLOSE_PAREN && depth > 0) depth--;
    else if (c === SEMICOLON && delimiter !== null) body.semicolon();
    end = ++i;
  }
  finish(end);
  return out;
}
