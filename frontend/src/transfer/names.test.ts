import { describe, expect, it } from 'vitest';
import { databaseExportFileName, makeExportId, resultExportFileName, safeFileBaseName } from './names.ts';

const NOW = new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 67));

describe('export file names', () => {
  it('names a database dump after the database and the UTC time', () => {
    expect(databaseExportFileName('shop', NOW)).toBe('shop_2026-01-02T03-04-05-067Z.sql');
  });

  it.each([
    ['orders', 'orders'],
    ['a<b>c:d"e/f\\g|h?i*j', 'a_b_c_d_e_f_g_h_i_j'],
    ['tab\there\u0001', 'tab_here_'],
    ['  ..report.. ', 'report'],
    ['. . .', 'export'],
    ['', 'export'],
    ['x'.repeat(50), 'x'.repeat(40)],
    ['CON', '_CON'],
    ['com7.txt', '_com7.txt'],
    ['Lpt1', '_Lpt1'],
    ['console', 'console'],
    ['COM10', 'COM10'],
    ['数据表', '数据表'],
  ])('makes %j a safe base name', (name, expected) => {
    expect(safeFileBaseName(name)).toBe(expected);
  });

  it.each([
    ['orders', false, 'csv', 'orders_2026-01-02T03-04-05-067Z.csv'],
    ['orders', true, 'json', 'orders_selected_2026-01-02T03-04-05-067Z.json'],
    ['a/b', true, 'csv', 'a_b_selected_2026-01-02T03-04-05-067Z.csv'],
  ] as const)('names a result export of %j (selected %s) as %s', (name, selected, format, expected) => {
    expect(resultExportFileName(name, selected, format, NOW)).toBe(expected);
  });

  it.each([
    ['export-', 8],
    ['db-export-', 6],
  ])('makes %s ids with the time and %i random characters', (prefix, length) => {
    const id = makeExportId(prefix, length, 1700000000123);
    expect(id).toMatch(new RegExp(`^${prefix}1700000000123-[0-9a-z]{${length}}$`));
    expect(makeExportId(prefix, length, 1700000000123)).not.toBe(id);
  });
});
