import { beforeEach, describe, expect, it } from 'vitest';
import { closeDraft, draftOf, editPrompt, minimizeDraft, openDraft, removeSelectedTable, restoreDraft } from './draftStore.ts';

const TABLES = ['orders', 'users'];
const P = 'conn_db';

describe('Copy for AI draft', () => {
  beforeEach(() => closeDraft(P));

  it.each([
    [['orders'], '@orders ', ['orders']],
    [['gone'], '', []],
    [[], '', []],
  ])('opening with initial tables %j seeds %j', (initial, prompt, selected) => {
    openDraft(P, initial, TABLES);
    expect(draftOf(P)).toMatchObject({ mode: 'open', prompt, selectedTables: selected, error: '' });
  });

  it('keeps the draft through the chip and drops it on close', () => {
    openDraft(P, ['orders'], TABLES);
    editPrompt(P, 'join @orders and @users', TABLES);
    minimizeDraft(P);
    expect(draftOf(P).mode).toBe('minimized');
    openDraft(P, ['users'], TABLES);
    expect(draftOf(P)).toMatchObject({ mode: 'open', prompt: 'join @orders and @users', selectedTables: ['orders', 'users'] });
    minimizeDraft(P);
    restoreDraft(P);
    expect(draftOf(P).mode).toBe('open');
    closeDraft(P);
    expect(draftOf(P)).toMatchObject({ mode: 'closed', prompt: '', selectedTables: [] });
  });

  it('follows the prompt: deleting a typed mention drops the table; removing a chip drops its mentions', () => {
    openDraft(P, [], TABLES);
    editPrompt(P, 'sum @orders', TABLES);
    expect(draftOf(P).selectedTables).toEqual(['orders']);
    editPrompt(P, 'sum ', TABLES);
    expect(draftOf(P).selectedTables).toEqual([]);
    editPrompt(P, 'join @orders and @users', TABLES);
    removeSelectedTable(P, 'orders');
    expect(draftOf(P)).toMatchObject({ prompt: 'join and @users', selectedTables: ['users'] });
  });
});
