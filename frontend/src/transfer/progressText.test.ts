import { beforeAll, describe, expect, it } from 'vitest';
import { i18next, initI18n } from '../i18n/index.ts';
import { exportProgressView, progressPercent } from './progressText.ts';
import { tr } from './translate.ts';

beforeAll(async () => {
  await initI18n('en');
});

describe('database export progress', () => {
  it.each([
    [{ phase: 'exporting', rowsExported: 0, message: '1/3 users' }, 3, { detail: 'Exporting table users', current: 0, total: 3 }],
    [
      { phase: 'exporting', rowsExported: 12345, message: '2/3 order items' },
      3,
      { detail: 'Exporting table order items · 12,345 rows written', current: 1, total: 3 },
    ],
    [{ phase: 'exporting', rowsExported: 7, message: '0/0 odd' }, 4, { detail: 'Exporting table odd · 7 rows written', current: 0, total: 4 }],
    [{ phase: 'done', rowsExported: 99, message: 'Exported 2 tables, 99 rows' }, 2, { detail: 'Writing SQL file...', current: 2, total: 2 }],
    [{ phase: 'done', rowsExported: 0 }, 0, { detail: 'Writing SQL file...', current: 1, total: 1 }],
    [{ phase: 'starting', rowsExported: 0 }, 2, null],
    [{ phase: 'error', rowsExported: 0, message: 'No tables selected' }, 2, null],
  ])('turns %j (of %i tables) into %j', (event, tables, expected) => {
    expect(exportProgressView(event, tables, tr, 'en-US')).toStrictEqual(expected);
  });

  it('shows the texts of the active language', async () => {
    await i18next.addResourceBundle('zh-CN', 'translation', { 'workspace.transfer.exportingTable': '正在导出表 {{table}}' }, true, true);
    await i18next.changeLanguage('zh-CN');
    try {
      expect(exportProgressView({ phase: 'exporting', rowsExported: 0, message: '1/1 t' }, 1, tr)?.detail).toBe('正在导出表 t');
    } finally {
      await i18next.changeLanguage('en');
    }
  });

  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 4, 100],
    [-1, 4, 0],
    [3, 0, 100],
  ])('shows %i of %i as %i%%', (current, total, percent) => {
    expect(progressPercent(current, total)).toBe(percent);
  });
});
