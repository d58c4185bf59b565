// A saved selection is restored only while every range still fits the text.

interface SelectionJson {
  ranges: { anchor: number; head: number }[];
  main: number;
}

function isSelectionJson(value: unknown): value is SelectionJson {
  if (value === null || typeof value !== 'object') return false;
  const candidate = value as { ranges?: unknown; main?: unknown };
  return (
    Array.isArray(candidate.ranges) &&
    candidate.ranges.length > 0 &&
    typeof candidate.main === 'number' &&
    candidate.ranges.every((range: unknown) => {
      const r = range as { anchor?: unknown; head?: unknown } | null;
      return r !== null && typeof r === 'object' && Number.isInteger(r.anchor) && Number.isInteger(r.head);
    })
  );
}

export function restorableSelection(saved: unknown, length: number): SelectionJson | null {
  if (!isSelectionJson(saved)) return null;
  if (saved.main < 0 || saved.main >= saved.ranges.length) return null;
  const fits = saved.ranges.every((range) => range.anchor >= 0 && range.head >= 0 && range.anchor <= length && range.head <= length);
  return fits ? saved : null;
}
