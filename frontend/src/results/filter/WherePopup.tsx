// The popup under the WHERE field: either column suggestions, or the remembered conditions
// with the time shortcuts.

import { forwardRef, useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Tooltip } from '../../ui/Tooltip.tsx';
import type { ColumnSuggestion } from './barEditing.ts';
import { popupBox, bubbleBox, type BubbleBox } from './popupPlacement.ts';
import { TIME_SHORTCUTS, type TimeShortcutId } from './timeShortcuts.ts';

interface WherePopupProps {
  anchor: HTMLElement;
  mode: 'suggestions' | 'history';
  suggestions: ColumnSuggestion[];
  active: number;
  onHover(index: number): void;
  onAccept(suggestion: ColumnSuggestion): void;
  timeColumn: string | null;
  entries: readonly string[];
  onShortcut(id: TimeShortcutId): void;
  onChooseEntry(condition: string): void;
  onDeleteEntry(condition: string): void;
}

function windowSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

export const WherePopup = forwardRef<HTMLDivElement, WherePopupProps>(function WherePopup(props, ref) {
  const { t } = useTranslation();
  const [box, setBox] = useState(() => popupBox(props.anchor.getBoundingClientRect(), windowSize()));
  const [bubble, setBubble] = useState<(BubbleBox & { text: string }) | null>(null);

  useLayoutEffect(() => {
    const place = () => setBox(popupBox(props.anchor.getBoundingClientRect(), windowSize()));
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [props.anchor, props.mode]);

  const showBubble = (element: HTMLElement, text: string, list: HTMLElement | null) => {
    if (element.scrollWidth <= element.clientWidth || !list) return setBubble(null);
    setBubble({ ...bubbleBox(list.getBoundingClientRect(), element.getBoundingClientRect(), windowSize()), text });
  };

  const content =
    props.mode === 'suggestions' ? (
      <ul className="where-suggestions" role="listbox" data-testid="where-suggestions">
        {props.suggestions.map((suggestion, index) => (
          <li
            key={suggestion.name}
            role="option"
            aria-selected={index === props.active}
            className={index === props.active ? 'active' : undefined}
            onMouseEnter={() => props.onHover(index)}
            onMouseDown={(event) => {
              event.preventDefault();
              props.onAccept(suggestion);
            }}
          >
            <span className="where-suggestion-name">{suggestion.name}</span>
            <span className="where-suggestion-type">{suggestion.type}</span>
          </li>
        ))}
      </ul>
    ) : (
      <div className="where-history" data-testid="where-history">
        {props.timeColumn && (
          <section className="where-time">
            <h4>{t('filter.timeShortcuts', { column: props.timeColumn })}</h4>
            <div className="where-time-grid">
              {TIME_SHORTCUTS.map((shortcut) => (
                <button key={shortcut.id} type="button" data-testid={`where-time-${shortcut.id}`} onClick={() => props.onShortcut(shortcut.id)}>
                  {t(shortcut.labelKey as 'filter.time.today')}
                </button>
              ))}
            </div>
          </section>
        )}
        {props.entries.length === 0 ? (
          <p className="where-history-empty">{t('filter.emptyHistory')}</p>
        ) : (
          <ul className="where-history-list" onMouseLeave={() => setBubble(null)}>
            {props.entries.map((condition) => (
              <li key={condition} data-testid="where-history-entry">
                <button
                  type="button"
                  className="where-history-text"
                  onMouseEnter={(event) => showBubble(event.currentTarget, condition, event.currentTarget.closest('ul'))}
                  onClick={() => props.onChooseEntry(condition)}
                >
                  {condition}
                </button>
                <Tooltip content={t('filter.delete')}>
                  <button type="button" className="where-history-delete" aria-label={t('filter.delete')} onClick={() => props.onDeleteEntry(condition)}>
                    <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M4 4l8 8M12 4l-8 8" /></svg>
                  </button>
                </Tooltip>
              </li>
            ))}
          </ul>
        )}
      </div>
    );

  return createPortal(
    <div ref={ref} className="where-popup" style={{ left: box.left, top: box.top, width: box.width }}>
      {content}
      {bubble && (
        <div className={`where-bubble side-${bubble.side}`} style={{ left: bubble.left, top: bubble.top, width: bubble.width, ['--arrow-top' as string]: `${bubble.arrowTop}px` }}>
          {bubble.text}
        </div>
      )}
    </div>,
    document.body,
  );
});
