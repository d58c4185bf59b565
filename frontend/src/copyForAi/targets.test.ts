import { describe, expect, it } from 'vitest';
import { ASSISTANT_ORDER, PUBLIC_CHAT_PAGES, availableAssistants } from './targets.ts';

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

describe('the build defaults', () => {
  it('offers every assistant at its public chat page when the build sets none', () => {
    expect(availableAssistants()).toEqual(ASSISTANT_ORDER.map((id) => ({ id, url: PUBLIC_CHAT_PAGES[id] })));
    for (const url of Object.values(PUBLIC_CHAT_PAGES)) expect(url).toMatch(/^https:\/\/[a-z0-9.-]+\//);
  });
});
