// Run markers of the console gutter on a 10,000-line script: recomputed once per document
// version, so this is the cost a keystroke pays when it changes the document.
//   cd frontend && npx vitest bench --run bench/console.bench.ts

import { bench, describe } from 'vitest';
import { runMarkers } from '../src/console/editor/runMarkers.ts';
import { consoleScript } from './consoleScript.ts';

const script = consoleScript(10_000);

describe(`run markers on a 10,000-line script (${(script.length / 1000).toFixed(0)} kB)`, () => {
  bench('runMarkers', () => {
    runMarkers(script);
  });
});
