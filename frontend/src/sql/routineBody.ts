// Follows the words and semicolons of one statement to tell whether it defines a stored
// routine and whether its BEGIN … END body is closed yet. Fed token by token by the
// splitter, so a long body costs one pass, not one rescan per semicolon.

const ROUTINE_KINDS = new Set(['PROCEDURE', 'FUNCTION', 'TRIGGER', 'EVENT']);
const OTHER_OBJECTS = new Set([
  'DATABASE', 'INDEX', 'LOGFILE', 'ROLE', 'SCHEMA', 'SERVER', 'SPATIAL', 'TABLE', 'TEMPORARY',
  'UNIQUE', 'USER', 'VIEW',
]);
// END IF, END LOOP … close constructs whose openers are not counted.
const UNCOUNTED_ENDS = new Set(['IF', 'LOOP', 'REPEAT', 'WHILE']);
const BLOCK = 0;
const CASE = 1;
const UNDECIDED = 0;
const ROUTINE = 1;
const NOT_ROUTINE = -1;

export class RoutineBody {
  private words = 0;
  private kind = UNDECIDED;
  // BEGIN blocks and CASE constructs; a CASE expression ends with a bare END, so it has to be
  // told apart from the END of a block.
  private readonly open: number[] = [];
  private blockSeen = false;
  private previousIsEnd = false;
  private pendingEnd = -1;
  /** Offset just after the END that closes the body, or -1 while it is open or absent. */
  bodyEnd = -1;

  get isRoutine(): boolean {
    return this.kind === ROUTINE;
  }

  /** True when a semicolon met now lies inside the routine's open body. */
  get holdsSemicolon(): boolean {
    return this.kind === ROUTINE && this.blockSeen && this.open.length > 0;
  }

  word(word: string, end: number): void {
    this.words++;
    if (this.words === 1) {
      this.kind = word === 'CREATE' ? UNDECIDED : NOT_ROUTINE;
    } else if (this.kind === UNDECIDED) {
      if (ROUTINE_KINDS.has(word)) this.kind = ROUTINE;
      else if (OTHER_OBJECTS.has(word) || this.words >= 16) this.kind = NOT_ROUTINE;
    }
    if (this.pendingEnd >= 0) this.closeEnd(word);
    if (!this.previousIsEnd) {
      if (word === 'BEGIN') {
        this.open.push(BLOCK);
        this.blockSeen = true;
      } else if (word === 'CASE') {
        this.open.push(CASE);
      }
    }
    this.previousIsEnd = word === 'END';
    if (this.previousIsEnd) this.pendingEnd = end;
  }

  semicolon(): void {
    if (this.pendingEnd >= 0) this.closeEnd(null);
    this.previousIsEnd = false;
  }

  finish(): void {
    if (this.pendingEnd >= 0) this.closeEnd(null);
  }

  private closeEnd(next: string | null): void {
    const at = this.pendingEnd;
    this.pendingEnd = -1;
    if (next !== null && UNCOUNTED_ENDS.has(next)) return;
    if (next === 'CASE') {
      if (this.open[this.open.length - 1] !== CASE) return;
    } else if (!this.blockSeen || this.open.length === 0) {
      return;
    }
    this.open.pop();
    if (this.open.length === 0 && this.blockSeen && this.bodyEnd < 0) this.bodyEnd = at;
  }
}
