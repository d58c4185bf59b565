// Column widths of recently shown views, kept in memory so revisiting a view keeps its widths.

import type { ColumnWidthDensity } from '../../shell/settings/settingsRecord.ts';

export interface WidthCacheEntry {
  structureSignature: string;
  measurementSignature: string;
  widthsByColumnKey: Record<string, number>;
  userSizedColumnKeys: string[];
}

export const WIDTH_CACHE_LIMIT = 128;

export function structureSignature(keys: readonly string[]): string {
  return keys.join('');
}

export function measurementSignature(density: ColumnWidthDensity): string {
  return JSON.stringify([density, null]);
}

export class WidthCache {
  // A Map iterates in insertion order: re-inserting on use keeps the oldest first.
  private readonly entries = new Map<string, WidthCacheEntry>();

  constructor(private readonly limit = WIDTH_CACHE_LIMIT) {}

  /** The entry when both signatures match; a stale entry is dropped. */
  read(viewId: string, structure: string, measurement: string): WidthCacheEntry | null {
    const entry = this.entries.get(viewId);
    if (!entry) return null;
    this.entries.delete(viewId);
    if (entry.structureSignature !== structure || entry.measurementSignature !== measurement) return null;
    this.entries.set(viewId, entry);
    return entry;
  }

  write(viewId: string, entry: WidthCacheEntry): void {
    this.entries.delete(viewId);
    this.entries.set(viewId, entry);
    while (this.entries.size > this.limit) {
      const oldest = this.entries.keys().next().value;
      if (oldest === undefined) break;
      this.entries.delete(oldest);
    }
  }

  delete(viewId: string): void {
    this.entries.delete(viewId);
  }

  has(viewId: string): boolean {
    return this.entries.has(viewId);
  }
}

export const sharedWidthCache = new WidthCache();
