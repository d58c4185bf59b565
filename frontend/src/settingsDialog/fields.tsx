// Small form pieces the tabs share: a labelled row and a segmented choice.

import type { ReactNode } from 'react';

export function FieldRow({ label, hint, htmlFor, children }: { label: string; hint?: string; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="sd-field">
      <div className="sd-field-label">
        <label htmlFor={htmlFor}>{label}</label>
        {hint && <span className="sd-field-hint">{hint}</span>}
      </div>
      <div className="sd-field-control">{children}</div>
    </div>
  );
}

export interface Choice<T extends string> {
  value: T;
  label: string;
}

export function Segmented<T extends string>({
  value,
  choices,
  onChange,
  testId,
  label,
}: {
  value: T;
  choices: readonly Choice<T>[];
  onChange: (value: T) => void;
  testId?: string;
  label: string;
}) {
  return (
    <div className="sd-segmented" role="radiogroup" aria-label={label} data-testid={testId}>
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          role="radio"
          aria-checked={choice.value === value}
          className={choice.value === value ? 'is-active' : undefined}
          data-value={choice.value}
          onClick={() => onChange(choice.value)}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
