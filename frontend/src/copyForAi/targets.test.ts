import { describe, expect, it } from 'vitest';
import { availableAssistants } from './targets.ts';

describe('availableAssistants', () => {
  it.each([
    [{}, []],
    [{ claude: 'https://c.example/', doubao: 'https://d.example/', kimi: '  ' }, [
      { id: 'doubao', url: 'https://d.example/' },
      { id: 'claude', url: 'https://c.example/' },
    ]],
  ])('%j', (addresses, expected) => {
    expect(availableAssistants(addresses)).toEqual(expected);
  });
});
