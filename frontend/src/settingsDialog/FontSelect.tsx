import { useTranslation } from 'react-i18next';
import type { FontChoice } from '../shell/theme/fonts.ts';

/** A font list whose options, and the closed control, are drawn in their own font. */
export function FontSelect({
  id,
  testId,
  choices,
  value,
  onChange,
}: {
  id: string;
  testId: string;
  choices: readonly FontChoice[];
  value: string;
  onChange: (stack: string) => void;
}) {
  const { t } = useTranslation();
  return (
    <select id={id} data-testid={testId} value={value} style={{ fontFamily: value }} onChange={(event) => onChange(event.target.value)}>
      {choices.map((choice) => (
        <option key={choice.stack} value={choice.stack} style={{ fontFamily: choice.stack }}>
          {choice.labelKey ? t(choice.labelKey) : choice.label}
        </option>
      ))}
    </select>
  );
}
