// Series and slice colours come from the theme's custom properties, read again when it changes.

import { useEffect, useState } from 'react';

const SOURCES: readonly [string, string][] = [
  ['--accent-color', '#5ea9c6'],
  ['--accent-hover', '#468faa'],
  ['--warning-color', '#c9852a'],
  ['--success-color', '#10b981'],
  ['--text-muted', '#667d8f'],
  ['--danger-color', '#ef4444'],
  ['--text-subtle', '#96a8b6'],
  ['--border-color-hover', '#c3d2dc'],
];

export function readSeriesColors(read: (name: string) => string): string[] {
  return SOURCES.map(([name, fallback]) => read(name).trim() || fallback);
}

export function colorAt(colors: readonly string[], index: number): string {
  return colors[index % colors.length] ?? '#5ea9c6';
}

function readFromDocument(): string[] {
  const style = getComputedStyle(document.documentElement);
  return readSeriesColors((name) => style.getPropertyValue(name));
}

export function useSeriesColors(): string[] {
  const [colors, setColors] = useState(readFromDocument);
  useEffect(() => {
    const observer = new MutationObserver(() => setColors(readFromDocument()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class', 'style'] });
    return () => observer.disconnect();
  }, []);
  return colors;
}
