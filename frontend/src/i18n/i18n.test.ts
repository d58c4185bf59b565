import { describe, expect, it } from 'vitest';
import en from './en.json';
import {
  activeLanguage,
  changeLanguage,
  detectLanguage,
  ENGLISH_ONLY_KEYS,
  i18next,
  initI18n,
  type Language,
} from './index.ts';
import zh from './zh-CN.json';

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe('detectLanguage', () => {
  it.each<[string[], Language]>([
    [['zh-TW', 'en-US'], 'zh-CN'],
    [['zh_HK'], 'zh-CN'],
    [['zh-Hans-CN'], 'zh-CN'],
    [['zh'], 'zh-CN'],
    [['en-GB', 'zh-CN'], 'en'],
    [['de-DE', 'fr-FR'], 'en'],
    [['de', 'ZH_cn'], 'zh-CN'],
    [[], 'en'],
  ])('%j gives %s', (candidates, expected) => {
    expect(detectLanguage(candidates)).toBe(expected);
  });
});

describe('catalogues', () => {
  it('translate every English key except the English-only ones, and nothing else', () => {
    const expected = Object.keys(en).filter((key) => !ENGLISH_ONLY_KEYS.has(key)).sort();
    expect(Object.keys(zh).sort()).toStrictEqual(expected);
  });

  it.each(Object.entries(zh))('keeps the placeholders of %s', (key, text) => {
    expect(placeholders(text)).toStrictEqual(placeholders((en as Record<string, string>)[key] ?? ''));
  });

  it('loads Chinese on demand and switches back and forth', async () => {
    await initI18n('en');
    expect(i18next.t('common.cancel')).toBe('Cancel');
    expect(i18next.hasResourceBundle('zh-CN', 'translation')).toBe(false);

    await changeLanguage('zh-CN');
    expect(activeLanguage()).toBe('zh-CN');
    expect(i18next.t('common.cancel')).toBe('取消');

    await changeLanguage('en');
    expect(i18next.t('errorBoundary.retry')).toBe('Retry');
    await changeLanguage('zh-CN');
    expect(i18next.t('errorBoundary.retry')).toBe('重试');
  });
});
