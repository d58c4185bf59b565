// Statement utilities on a 1 MB script of 10,000 mixed statements: the split must keep well
// above 20 MB/s and the caret lookup inside one 16 ms frame.
//   cd frontend && npx vitest bench --run bench/statements.bench.ts

import { bench, describe } from 'vitest';
import { splitStatements, statementAtCaret, statementToRun } from '../src/console/statements/index.ts';
import { buildScript, editedCopies } from './statementsScript.ts';

const script = buildScript(10_000);
const middle = Math.floor(script.length / 2);
const megabytes = script.length / 1_000_000;

const edited = editedCopies(script);

describe(`1 MB script (${megabytes.toFixed(2)} MB, 10,000 statements); MB/s = hz × ${megabytes.toFixed(2)}`, () => {
  bench('splitStatements (with soft starts)', () => {
    splitStatements(edited());
  });
  bench('splitStatements (hard only)', () => {
    splitStatements(edited(), false);
  });
  bench('statementAtCaret in the middle', () => {
    statementAtCaret(edited(), middle);
  });
  bench('statementToRun at the end', () => {
    statementToRun(edited(), null, script.length, 'current');
  });
  bench('statementToRun at the end, text already split by the run markers', () => {
    statementToRun(script, null, script.length, 'current');
  }, { setup: () => void splitStatements(script) });
});
