import { describe, expect, it } from 'vitest';
import { chosenTables, filterTables, splitObjects } from './tableSelection.ts';

describe('table choice of a database export', () => {
  it('lists tables and views apart, each in name order', () => {
    const objects = [
      { name: 'orders', kind: 'table' },
      { name: 'v_totals', kind: 'view' },
      { name: 'Customers', kind: 'table' },
      { name: 'a_recent', kind: 'view' },
    ];
    expect(splitObjects(objects)).toStrictEqual({ tables: ['Customers', 'orders'], views: ['a_recent', 'v_totals'] });
    expect(splitObjects([])).toStrictEqual({ tables: [], views: [] });
  });

  it('chooses tables first, then views, hidden ones included', () => {
    const selection = { tables: ['a', 'b', 'c'], views: ['v', 'w'], selected: new Set(['w', 'c', 'a', 'v']) };
    expect(chosenTables(selection)).toStrictEqual(['a', 'c', 'v', 'w']);
    expect(filterTables(selection.views, ' W ')).toStrictEqual(['w']);
  });
});
