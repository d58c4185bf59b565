// Geist under the family names the UI font stack uses; the tabular name asks for tabular figures.

import regular from '@fontsource/geist/files/geist-latin-400-normal.woff2?url';
import medium from '@fontsource/geist/files/geist-latin-500-normal.woff2?url';
import semibold from '@fontsource/geist/files/geist-latin-600-normal.woff2?url';
import bold from '@fontsource/geist/files/geist-latin-700-normal.woff2?url';

const WEIGHTS: [string, string][] = [
  ['400', regular],
  ['500', medium],
  ['600', semibold],
  ['700', bold],
];

export function registerGeist(): void {
  for (const family of ['Geist Variable', 'Geist Variable Tabular']) {
    for (const [weight, url] of WEIGHTS) {
      const descriptors: FontFaceDescriptors = { weight, style: 'normal', display: 'swap' };
      if (family.endsWith('Tabular')) descriptors.featureSettings = '"tnum"';
      document.fonts.add(new FontFace(family, `url(${url}) format('woff2')`, descriptors));
    }
  }
}
