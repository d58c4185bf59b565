import { describe, expect, it } from 'vitest';
import { changeLanguage, i18next, initI18n } from './index.ts';
import { createCatalogueLoader, deepMerge, type CatalogueTree } from './catalogues.ts';
import type { Language } from './languages.ts';

describe('deepMerge', () => {
  it('merges groups key by key; the translation wins and English-only texts stay', () => {
    const base: CatalogueTree = { common: { cancel: 'Cancel', rows: '{{count}} rows' }, app: { name: 'Pellory' }, flat: 'x' };
    const over: CatalogueTree = { common: { cancel: '取消' }, extra: { only: '仅' } };
    expect(deepMerge(base, over)).toStrictEqual({
      common: { cancel: '取消', rows: '{{count}} rows' },
      app: { name: 'Pellory' },
      flat: 'x',
      extra: { only: '仅' },
    });
    expect(base).toStrictEqual({ common: { cancel: 'Cancel', rows: '{{count}} rows' }, app: { name: 'Pellory' }, flat: 'x' });
  });
});

describe('catalogue loader', () => {
  function loaderWith(source: () => Promise<CatalogueTree>) {
    let fetches = 0;
    const installed: [Language, CatalogueTree][] = [];
    const loader = createCatalogueLoader(
      {
        'zh-CN': () => {
          fetches += 1;
          return source();
        },
      },
      { 'common.cancel': 'Cancel', 'common.rows': '{{count}} rows' },
      (language, catalogue) => installed.push([language, catalogue]),
    );
    return { loader, installed, fetches: () => fetches };
  }

  it('fetches a language once, also for concurrent requests, and installs it merged over English', async () => {
    const { loader, installed, fetches } = loaderWith(async () => ({ 'common.cancel': '取消' }));
    await Promise.all([loader.load('zh-CN'), loader.load('zh-CN')]);
    await loader.load('zh-CN');
    expect(fetches()).toBe(1);
    expect(installed).toStrictEqual([['zh-CN', { 'common.cancel': '取消', 'common.rows': '{{count}} rows' }]]);
    expect(loader.isLoaded('zh-CN')).toBe(true);
  });

  it('does nothing for English, which is always in', async () => {
    const { loader, fetches } = loaderWith(async () => ({}));
    await loader.load('en');
    expect(fetches()).toBe(0);
  });

  it('forgets a failed fetch so the next request tries again', async () => {
    let fail = true;
    const { loader, fetches } = loaderWith(async () => {
      if (fail) throw new Error('offline');
      return { 'common.cancel': '取消' };
    });
    await expect(loader.load('zh-CN')).rejects.toThrow('offline');
    expect(loader.isLoaded('zh-CN')).toBe(false);
    fail = false;
    await loader.load('zh-CN');
    expect(fetches()).toBe(2);
    expect(loader.isLoaded('zh-CN')).toBe(true);
  });
});

describe('lookups', () => {
  it('in Chinese, English-only keys show English with the value filled in; markup stays literal', async () => {
    await initI18n('en');
    await changeLanguage('zh-CN');
    expect(i18next.t('common.rows', { count: 5 })).toBe('5 rows');
    expect(i18next.t('common.tables', { count: 3 })).toBe('3 张表');
    expect(i18next.t('common.tables', { count: '<b>&</b>' })).toBe('<b>&</b> 张表');
    expect(i18next.t('no.such.key' as never)).toBe('no.such.key');
    await changeLanguage('en');
    expect(i18next.t('common.tables', { count: 3 })).toBe('3 tables');
  });
});
