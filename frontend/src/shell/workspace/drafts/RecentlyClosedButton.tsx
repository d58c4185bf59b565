// The workspace's "Recently closed" list: the consoles closed lately, each opened again by a click.

import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { i18next } from '../../../i18n/index.ts';
import { openContextMenu, type MenuEntry } from '../../../ui/ContextMenu.tsx';
import { Tooltip } from '../../../ui/Tooltip.tsx';
import { HistoryIcon } from '../icons.tsx';
import { formatShortcut, useShortcutDisplay } from '../preferences.ts';
import { getShortcut } from '../../shortcuts/index.ts';
import { recentlyClosedStores } from './recentlyClosed.ts';
import { reopenClosedTab } from './workspaceDrafts.ts';

export const RECENTLY_CLOSED_MENU = 'recently-closed';
const MENU_WIDTH = 320;
const ITEM_HEIGHT = 30;
const PREVIEW_LENGTH = 48;

function entryLabel(state: unknown): string {
  const { name, query } = (state ?? {}) as { name?: unknown; query?: unknown };
  const title = typeof name === 'string' ? name : '';
  const firstLine = typeof query === 'string' ? (query.split('\n').find((line) => line.trim() !== '') ?? '').trim() : '';
  const preview = firstLine.length > PREVIEW_LENGTH ? `${firstLine.slice(0, PREVIEW_LENGTH)}…` : firstLine;
  return preview ? `${title} — ${preview}` : title;
}

function openList(event: MouseEvent<HTMLElement>, projectId: string) {
  const entries = recentlyClosedStores.get(projectId).getState().entries;
  const box = event.currentTarget.getBoundingClientRect();
  const reopenShortcut = formatShortcut(getShortcut('reopenClosedTab'));
  const items: MenuEntry[] = entries.map((entry, index) => ({
    kind: 'item',
    label: entryLabel(entry.state),
    testId: 'recently-closed-item',
    ...(index === 0 && reopenShortcut ? { shortcut: reopenShortcut } : {}),
    onSelect: () => void reopenClosedTab(projectId, entry.id),
  }));
  openContextMenu({
    owner: RECENTLY_CLOSED_MENU,
    x: box.right - MENU_WIDTH,
    y: box.bottom,
    width: MENU_WIDTH,
    height: Math.max(1, items.length) * ITEM_HEIGHT,
    entries: items.length > 0 ? items : [{ kind: 'item', label: i18next.t('workspace.recentlyClosedEmpty'), disabled: true }],
  });
}

export function RecentlyClosedButton({ projectId }: { projectId: string }) {
  const { t } = useTranslation();
  const count = recentlyClosedStores.use(projectId, (state) => state.entries.length);
  const shortcut = useShortcutDisplay('reopenClosedTab');
  const tip = shortcut ? t('common.withShortcut', { label: t('workspace.recentlyClosed'), shortcut }) : t('workspace.recentlyClosed');
  return (
    <Tooltip content={tip}>
      <button
        type="button"
        className="chrome-button recently-closed-button"
        aria-label={t('workspace.recentlyClosed')}
        data-testid="recently-closed"
        disabled={count === 0}
        onClick={(event) => openList(event, projectId)}
      >
        <HistoryIcon size={14} />
      </button>
    </Tooltip>
  );
}
