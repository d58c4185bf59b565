import { describe, expect, it } from 'vitest';
import { PointerIntent } from './pointerIntent.ts';

type Step = ['move', number, number] | ['reset'];

describe('PointerIntent', () => {
  it.each<[string, Step[], boolean]>([
    ['a resting pointer reported once', [['move', 5, 5]], false],
    ['a pointer moving into the list', [['move', 5, 5], ['move', 6, 5]], true],
    ['new results under a resting pointer', [['move', 5, 5], ['move', 6, 5], ['reset'], ['move', 6, 5]], false],
    ['a move after new results', [['move', 5, 5], ['move', 6, 5], ['reset'], ['move', 6, 9]], true],
    ['a keyboard move before the pointer was seen', [['reset'], ['move', 1, 1]], false],
    ['moving on after a keyboard move', [['reset'], ['move', 1, 1], ['move', 1, 2], ['move', 1, 2]], true],
  ])('%s: hover selects = %s', (_label, steps, expected) => {
    const intent = new PointerIntent();
    let allowed = false;
    for (const step of steps) {
      if (step[0] === 'reset') intent.reset();
      else allowed = intent.track(step[1], step[2]);
    }
    expect(allowed).toBe(expected);
  });
});
