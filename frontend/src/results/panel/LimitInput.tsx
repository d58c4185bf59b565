// The LIMIT field: typing reports the parsed limit, Enter applies it.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';

const MAX_LIMIT = 10000;

/** A whole number from 1; anything else (or 0) falls back to the default page size, else 200. */
export function parseLimit(text: string, fallback: number | undefined): number {
  const n = Number.parseInt(text.trim(), 10);
  if (Number.isFinite(n) && n > 0 && /^\s*\d+\s*$/.test(text)) return Math.min(n, MAX_LIMIT);
  return fallback && fallback > 0 ? fallback : 200;
}

interface LimitInputProps {
  value: number | undefined;
  defaultLimit: number | undefined;
  onChange(limit: number): void;
  onApply(limit: number): void;
}

export function LimitInput({ value, defaultLimit, onChange, onApply }: LimitInputProps) {
  const { t } = useTranslation();
  const shown = value ?? defaultLimit ?? 200;
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <label className="results-limit">
      <span>{t('dataResult.limit')}</span>
      <input
        type="number"
        min={1}
        max={MAX_LIMIT}
        data-testid="results-limit"
        value={draft ?? String(shown)}
        onChange={(e) => {
          setDraft(e.target.value);
          onChange(parseLimit(e.target.value, defaultLimit));
        }}
        onBlur={() => setDraft(null)}
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          const limit = parseLimit(e.currentTarget.value, defaultLimit);
          setDraft(null);
          onApply(limit);
        }}
      />
    </label>
  );
}
