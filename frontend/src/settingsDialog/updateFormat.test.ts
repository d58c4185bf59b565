import { describe, expect, it } from 'vitest';
import { formatBytes, progressWidth, releaseNotes } from './updateFormat.ts';
import { websiteHost } from './productInfo.ts';

describe('update texts', () => {
  it.each([
    [0, '0 B'],
    [-4, '0 B'],
    [512, '512.0 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [5 * 1024 * 1024, '5.0 MB'],
    [3 * 1024 ** 3, '3.0 GB'],
    [2048 * 1024 ** 3, '2048.0 GB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  const notes = { changelog: 'plain', changelogs: { 'zh-CN': '中文', 'en-US': 'english us' } };
  it.each([
    ['zh-CN', notes, '中文'],
    ['en', notes, 'english us'],
    ['en', { changelog: 'plain', changelogs: { en: 'english', 'en-US': 'us' } }, 'english'],
    ['zh-CN', { changelog: 'plain', changelogs: {} }, 'plain'],
    ['en', { changelog: 'plain' }, 'plain'],
  ] as const)('notes for %s', (language, info, expected) => {
    expect(releaseNotes(info, language)).toBe(expected);
  });

  it.each([
    [0, 3],
    [1.2, 3],
    [42.5, 42.5],
    [140, 100],
  ])('progress %d%% draws %d%% wide', (percent, width) => {
    expect(progressWidth(percent)).toBe(width);
  });

  it.each([
    ['https://pellory.app', 'pellory.app'],
    ['http://example.com/download/', 'example.com/download'],
  ])('%s is shown as %s', (url, host) => {
    expect(websiteHost(url)).toBe(host);
  });
});
