import { afterEach, describe, expect, it } from 'vitest';
import { alert, confirm, useDialogQueue } from './dialogQueue.ts';

const titles = () => useDialogQueue.getState().queue.map((request) => request.title);

afterEach(() => {
  while (useDialogQueue.getState().queue.length > 0) useDialogQueue.getState().settleCurrent(undefined);
});

describe('dialog queue', () => {
  it('shows requests one at a time, first in first out', async () => {
    const first = alert({ title: 'first', message: 'm1', kind: 'error' });
    const second = confirm({
      title: 'second',
      message: 'm2',
      actions: [{ label: 'Save', value: 'save', style: 'primary', isDefault: true }],
    });
    const third = confirm({ title: 'third', message: 'm3', actions: [{ label: 'Go', value: 42, style: 'danger' }] });
    expect(titles()).toStrictEqual(['first', 'second', 'third']);

    useDialogQueue.getState().settleCurrent(undefined);
    await expect(first).resolves.toBeUndefined();
    expect(titles()).toStrictEqual(['second', 'third']);

    useDialogQueue.getState().settleCurrent('save');
    await expect(second).resolves.toBe('save');

    useDialogQueue.getState().settleCurrent(42);
    await expect(third).resolves.toBe(42);
    expect(titles()).toStrictEqual([]);
  });

  it('a dismissal answers undefined', async () => {
    const answer = confirm({ title: 'ask', message: '', actions: [{ label: 'Yes', value: true, style: 'primary' }], cancelLabel: 'No' });
    useDialogQueue.getState().settleCurrent(undefined);
    await expect(answer).resolves.toBeUndefined();
  });

  it('settling an empty queue does nothing', () => {
    expect(() => useDialogQueue.getState().settleCurrent('x')).not.toThrow();
    expect(titles()).toStrictEqual([]);
  });
});
