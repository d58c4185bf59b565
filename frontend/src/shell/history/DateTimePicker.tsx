import { useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { firstDayOfWeek, monthCells, weekdayNames } from './calendar.ts';
import { formatLocalMinute, parseLocalMinute } from './historyFilter.ts';

const PANEL_WIDTH = 280;
const PANEL_HEIGHT = 380;
const GAP = 4;
const MARGIN = 8;

interface PickerProps {
  value: string;
  label: string;
  onChange(value: string): void;
  testId?: string;
}

function currentMinute(): number {
  return parseLocalMinute(formatLocalMinute(Date.now())) ?? Date.now();
}

function placePanel(anchor: DOMRect): { left: number; top: number } {
  const below = anchor.bottom + GAP;
  const top = below + PANEL_HEIGHT + MARGIN <= window.innerHeight ? below : anchor.top - GAP - PANEL_HEIGHT;
  const left = Math.min(Math.max(MARGIN, anchor.left), window.innerWidth - PANEL_WIDTH - MARGIN);
  return { left, top: Math.min(Math.max(MARGIN, top), window.innerHeight - PANEL_HEIGHT - MARGIN) };
}

/** A date and minute chooser; the value is a local "YYYY-MM-DDTHH:mm" text or empty. */
export function DateTimePicker({ value, label, onChange, testId }: PickerProps) {
  const { t, i18n } = useTranslation();
  const locale = i18n.language || 'en';
  const trigger = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState(() => parseLocalMinute(value) ?? currentMinute());
  const [shown, setShown] = useState(() => new Date(draft));
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  const close = (focusTrigger: boolean) => {
    setOpen(false);
    if (focusTrigger) trigger.current?.focus();
  };
  const openPicker = () => {
    const start = parseLocalMinute(value) ?? currentMinute();
    setDraft(start);
    setShown(new Date(start));
    setOpen(true);
  };

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => trigger.current && setPosition(placePanel(trigger.current.getBoundingClientRect()));
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [open]);

  useLayoutEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (panel.current?.contains(target) || trigger.current?.contains(target)) return;
      close(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // Only the picker closes; the panel around it stays.
      event.preventDefault();
      event.stopPropagation();
      close(true);
    };
    window.addEventListener('mousedown', onDown, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  const draftDate = new Date(draft);
  const setPart = (change: (date: Date) => void) => {
    const next = new Date(draft);
    change(next);
    setDraft(next.getTime());
  };
  const weekStart = firstDayOfWeek(locale);
  const today = new Date();
  const parsed = parseLocalMinute(value);
  const display =
    parsed === null
      ? t('history.pickDateTime')
      : new Intl.DateTimeFormat(locale, { year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(parsed);
  const sameDay = (date: Date, day: number) => date.getFullYear() === shown.getFullYear() && date.getMonth() === shown.getMonth() && date.getDate() === day;
  const moveMonth = (delta: number) => setShown(new Date(shown.getFullYear(), shown.getMonth() + delta, 1));

  return (
    <>
      <button
        ref={trigger}
        type="button"
        className={`dt-trigger${parsed === null ? ' empty' : ''}`}
        aria-label={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        data-testid={testId}
        data-value={value}
        onClick={() => (open ? close(false) : openPicker())}
      >
        <svg width="13" height="13" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" aria-hidden="true">
          <rect x="2.5" y="3.5" width="11" height="10" rx="1.5" />
          <path d="M2.5 6.5h11M5.5 2v3M10.5 2v3" />
        </svg>
        <span>{display}</span>
      </button>
      {open &&
        createPortal(
          <div
            ref={panel}
            className="dt-panel"
            role="dialog"
            aria-label={label}
            data-testid="datetime-picker"
            style={{ left: position?.left ?? 0, top: position?.top ?? 0, width: PANEL_WIDTH, height: PANEL_HEIGHT, visibility: position ? 'visible' : 'hidden' }}
          >
            <div className="dt-month">
              <button type="button" aria-label={t('history.previousMonth')} onClick={() => moveMonth(-1)}>
                ‹
              </button>
              <span>{new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long' }).format(shown)}</span>
              <button type="button" aria-label={t('history.nextMonth')} onClick={() => moveMonth(1)}>
                ›
              </button>
            </div>
            <div className="dt-grid dt-weekdays">
              {weekdayNames(locale, weekStart).map((name) => (
                <span key={name}>{name}</span>
              ))}
            </div>
            <div className="dt-grid">
              {monthCells(shown.getFullYear(), shown.getMonth(), weekStart).map((day, index) =>
                day === null ? (
                  <span key={index} />
                ) : (
                  <button
                    key={index}
                    type="button"
                    className={`dt-day${sameDay(draftDate, day) ? ' chosen' : ''}${sameDay(today, day) ? ' today' : ''}`}
                    onClick={() => setPart((date) => date.setFullYear(shown.getFullYear(), shown.getMonth(), day))}
                  >
                    {day}
                  </button>
                ),
              )}
            </div>
            <div className="dt-time">
              <span>{t('history.timeOfDay')}</span>
              <select aria-label={t('history.hour')} value={draftDate.getHours()} onChange={(event) => setPart((date) => date.setHours(Number(event.target.value)))}>
                {Array.from({ length: 24 }, (_, hour) => (
                  <option key={hour} value={hour}>
                    {String(hour).padStart(2, '0')}
                  </option>
                ))}
              </select>
              <span>:</span>
              <select aria-label={t('history.minute')} value={draftDate.getMinutes()} onChange={(event) => setPart((date) => date.setMinutes(Number(event.target.value)))}>
                {Array.from({ length: 60 }, (_, minute) => (
                  <option key={minute} value={minute}>
                    {String(minute).padStart(2, '0')}
                  </option>
                ))}
              </select>
            </div>
            <div className="dt-footer">
              <button
                type="button"
                className="secondary"
                onClick={() => {
                  onChange('');
                  close(true);
                }}
              >
                {t('common.clear')}
              </button>
              <button
                type="button"
                className="secondary"
                onClick={() => {
                  const now = currentMinute();
                  setDraft(now);
                  setShown(new Date(now));
                }}
              >
                {t('history.now')}
              </button>
              <button
                type="button"
                className="primary"
                data-testid="datetime-confirm"
                onClick={() => {
                  onChange(formatLocalMinute(draft));
                  close(true);
                }}
              >
                {t('common.confirm')}
              </button>
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
