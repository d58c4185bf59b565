import { describe, expect, it } from 'vitest';
import { CONSOLAS_STACK, FIRA_CODE_STACK, GEIST_TABULAR_STACK, JETBRAINS_MONO_STACK, SOURCE_CODE_PRO_STACK, SYSTEM_MONO_STACK } from '../shell/theme/fonts.ts';
import { firstFamily, loaderFamilyFor } from './families.ts';

describe('the shipped font a stack needs', () => {
  it.each<[string, string | null]>([
    [JETBRAINS_MONO_STACK, 'JetBrains Mono'],
    [FIRA_CODE_STACK, 'Fira Code'],
    [SOURCE_CODE_PRO_STACK, 'Source Code Pro'],
    [GEIST_TABULAR_STACK, 'Geist'],
    [CONSOLAS_STACK, null],
    [SYSTEM_MONO_STACK, null],
  ])('%s → %s', (stack, expected) => {
    expect(loaderFamilyFor(firstFamily(stack))).toBe(expected);
  });
});
