import { it } from 'vitest';
import { splitStatements, applyRowLimit, tokenizeSql } from './index.ts';
import { scanHardStatements } from './hardSplit.ts';
const time = (name: string, f: () => unknown) => { const t0 = performance.now(); f(); console.log(name, (performance.now() - t0).toFixed(0)); };
it('perf', () => {
  const big = 'SELECT ' + 'a$b, @x, `c`, (d), '.repeat(300000) + '1';
  time('big split', () => splitStatements(big));
  time('big tokenize', () => tokenizeSql(big));
  time('big limit', () => applyRowLimit(big, 10));
  const lines = 'SELECT 1\n'.repeat(500000);
  time('lines hard', () => scanHardStatements(lines));
  time('lines soft', () => splitStatements(lines));
  const plain = 'SELECT a, b FROM t WHERE c = 1;\n'.repeat(160000);
  time('plain hard', () => scanHardStatements(plain));
  time('plain hard again', () => scanHardStatements(plain));
}, 60000);
