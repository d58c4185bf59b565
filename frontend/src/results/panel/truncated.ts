// Recognising the backend's truncated previews: text, "…", a blank, "[N bytes]".

const PREVIEW_SUFFIX = /\u2026 \[(\d+) bytes\]$/;

export function isTruncatedPreview(value: unknown): value is string {
  return typeof value === 'string' && PREVIEW_SUFFIX.test(value);
}

/** The full size in bytes the preview announces, or null. */
export function previewByteCount(value: unknown): number | null {
  if (typeof value !== 'string') return null;
  const match = PREVIEW_SUFFIX.exec(value);
  return match ? Number(match[1]) : null;
}
