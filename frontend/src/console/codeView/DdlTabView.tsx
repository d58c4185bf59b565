// A DDL tab: its status line and the CREATE text in a read-only SQL view. A right click on
// selected text offers Copy.

import type { EditorView } from '@codemirror/view';
import { useTranslation } from 'react-i18next';
import type { TabContentProps } from '../../shell/workspace/workspaceSlots.ts';
import { writeClipboardText } from '../../ui/clipboard.ts';
import { openContextMenu } from '../../ui/contextMenuStore.ts';
import { showToast } from '../../ui/toastStore.ts';
import { CodeView } from './CodeView.tsx';

export const DDL_COPIED_TOAST_MS = 2000;
export const COPY_FAILED_TOAST_MS = 2500;
const MENU_WIDTH = 160;
const MENU_HEIGHT = 40;

export default function DdlTabView({ tab }: TabContentProps) {
  const { t } = useTranslation();

  const onContextMenu = (event: MouseEvent, view: EditorView) => {
    const main = view.state.selection.main;
    if (main.empty) return;
    const text = view.state.sliceDoc(main.from, main.to);
    openContextMenu({
      owner: 'ddl-view',
      x: event.clientX,
      y: event.clientY,
      width: MENU_WIDTH,
      height: MENU_HEIGHT,
      entries: [
        {
          kind: 'item',
          label: t('ddl.copy'),
          testId: 'ddl-copy',
          onSelect: () => {
            writeClipboardText(text)
              .then(() => showToast(t('toolbar.ddlCopied'), DDL_COPIED_TOAST_MS))
              .catch((error: unknown) => {
                console.error('Failed to copy DDL', error);
                showToast(t('toolbar.copyFailed'), COPY_FAILED_TOAST_MS);
              });
          },
        },
      ],
    });
  };

  return (
    <div className="ddl-view" data-testid="ddl-view">
      {tab.status && (
        <div className={`ddl-status${tab.isError ? ' error' : ''}`} data-testid="ddl-status">
          {tab.status}
        </div>
      )}
      {!tab.isError && (
        <CodeView
          text={tab.query}
          language="sql"
          readOnly
          showLineNumbers
          foldGutter
          className="ddl-code"
          testId="ddl-code"
          height="auto"
          onContextMenu={onContextMenu}
        />
      )}
    </div>
  );
}
