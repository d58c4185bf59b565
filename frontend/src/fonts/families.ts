// Which shipped font a font stack asks for.

export type ShippedFamily = 'JetBrains Mono' | 'Fira Code' | 'Source Code Pro' | 'Geist';

/** The first family name of a CSS font stack, without quotes. */
export function firstFamily(stack: string): string {
  const first = stack.split(',')[0] ?? '';
  return first.trim().replace(/^(['"])(.*)\1$/, '$2').trim();
}

const SHIPPED: Record<string, ShippedFamily> = {
  'jetbrains mono': 'JetBrains Mono',
  'fira code': 'Fira Code',
  'source code pro': 'Source Code Pro',
  'geist variable': 'Geist',
  'geist variable tabular': 'Geist',
  geist: 'Geist',
};

export function loaderFamilyFor(family: string): ShippedFamily | null {
  return SHIPPED[family.toLowerCase()] ?? null;
}
