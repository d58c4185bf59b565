// The connection dialog: its draft record, the last connect error, the test message, and
// the test / save / delete operations.

import { create } from 'zustand';
import { DBService, StorageService } from '../../bridge/methods.ts';
import type { ConnectionConfig } from '../../bridge/records.ts';
import { i18next } from '../../i18n/index.ts';
import { confirm } from '../../ui/dialogQueue.ts';
import { showToast } from '../../ui/toast.ts';
import { connectionUi } from '../workspace/connectionUiLinks.ts';
import { baseConnectionId } from '../workspace/projectIdentity.ts';
import { CONNECTION_ERROR_TOAST_MS, useRootStore } from '../workspace/rootStore.ts';
import {
  TEST_RELEVANT_FIELDS,
  draftFromConnection,
  listWithSavedDraft,
  newConnectionDraft,
  testConfig,
  testProblem,
  tlsVersionLabel,
} from './connectionRecord.ts';
import { useConnectionTreeStore } from './connectionTreeStore.ts';
import { errorText } from '../../ui/errorText.ts';

export interface TestMessage {
  kind: 'success' | 'error';
  text: string;
}

interface ConnectionDialogState {
  isOpen: boolean;
  /** The saved record being edited; null for a new connection. */
  editing: ConnectionConfig | null;
  draft: ConnectionConfig;
  /** The last connect error, shown as the dialog's error line. */
  error: string;
  testMessage: TestMessage | null;
  testing: boolean;
  saving: boolean;

  openNew(): void;
  openEdit(conn: ConnectionConfig): void;
  close(): void;
  setError(text: string): void;
  updateDraft(patch: Partial<ConnectionConfig>): void;
  test(): Promise<void>;
  /** True when the connection was saved and the dialog closed. */
  save(): Promise<boolean>;
  /** Asks first; true when the connection was deleted. */
  remove(): Promise<boolean>;
}

// Each opening of the dialog gets a number, so a test answer that arrives after the
// dialog was closed or reopened on another record is dropped.
let session = 0;

function projectIdsOf(connId: string): string[] {
  return useRootStore
    .getState()
    .projects.filter((project) => baseConnectionId(project) === connId)
    .map((project) => project.id);
}

export const useConnectionDialogStore = create<ConnectionDialogState>((set, get) => ({
  isOpen: false,
  editing: null,
  draft: newConnectionDraft(''),
  error: '',
  testMessage: null,
  testing: false,
  saving: false,

  openNew: () => {
    session++;
    set({
      isOpen: true,
      editing: null,
      draft: newConnectionDraft(i18next.t('connection.defaultName')),
      error: '',
      testMessage: null,
      testing: false,
      saving: false,
    });
  },

  openEdit: (conn) => {
    session++;
    // Callers may hand over a project's record; the dialog always edits the saved one.
    const connId = baseConnectionId(conn);
    const saved = useRootStore.getState().connections.find((connection) => connection.id === connId);
    const record = saved ?? { ...conn, id: connId, baseConnId: undefined };
    set({
      isOpen: true,
      editing: record,
      draft: draftFromConnection(record),
      error: '',
      testMessage: null,
      testing: false,
      saving: false,
    });
  },

  close: () => {
    session++;
    set({ isOpen: false, testing: false, saving: false });
  },

  setError: (text) => set({ error: text }),

  updateDraft: (patch) =>
    set((state) => {
      const touchesTest = Object.keys(patch).some((key) => TEST_RELEVANT_FIELDS.has(key as keyof ConnectionConfig));
      return { draft: { ...state.draft, ...patch }, ...(touchesTest ? { testMessage: null } : {}) };
    }),

  test: async () => {
    if (get().testing) return;
    set({ error: '', testMessage: null });
    const draft = get().draft;
    const problem = testProblem(draft);
    if (problem) {
      set({ testMessage: { kind: 'error', text: i18next.t(problem) } });
      return;
    }
    const mine = session;
    set({ testing: true });
    try {
      const found = await DBService.TestConnection(testConfig(draft, Date.now()));
      if (mine !== session) return;
      const count = (found?.databases ?? []).length;
      const text = found?.tlsVersion
        ? i18next.t('connection.testSuccessTls', { count, tls: tlsVersionLabel(found.tlsVersion) })
        : i18next.t('connection.testSuccess', { count });
      set({ testMessage: { kind: 'success', text } });
    } catch (error) {
      if (mine !== session) return;
      set({ testMessage: { kind: 'error', text: errorText(error, i18next.t('connection.testFailed')) } });
    } finally {
      if (mine === session) set({ testing: false });
    }
  },

  save: async () => {
    if (get().saving) return false;
    const mine = session;
    const draft = get().draft;
    set({ saving: true });
    try {
      if (draft.id) {
        // Open sessions keep the settings they were opened with; close them so the edit
        // takes effect. A refused or failed close leaves everything as it was.
        const open = projectIdsOf(draft.id);
        if (open.length > 0 && !(await useRootStore.getState().closeProjects(open))) return false;
        if (mine !== session) return false;
      }
      const { list } = listWithSavedDraft(useRootStore.getState().connections, draft, Date.now());
      try {
        await useRootStore.getState().saveConnections(list);
      } catch (error) {
        showToast(errorText(error), CONNECTION_ERROR_TOAST_MS);
        return false;
      }
      if (mine === session) get().close();
      return true;
    } finally {
      if (mine === session) set({ saving: false });
    }
  },

  remove: async () => {
    const editing = get().editing;
    if (!editing) return false;
    // A deleted connection cannot be brought back: ask first.
    const choice = await confirm({
      title: i18next.t('connection.deleteConfirmTitle'),
      message: i18next.t('connection.deleteConfirmMessage', { name: editing.name }),
      actions: [{ label: i18next.t('common.delete'), value: true, style: 'danger', isDefault: true }],
      cancelLabel: i18next.t('common.cancel'),
    });
    if (choice !== true || get().editing?.id !== editing.id) return false;
    const list = useRootStore.getState().connections.filter((connection) => connection.id !== editing.id);
    useRootStore.setState({ connections: list });
    useConnectionTreeStore.getState().forgetConnection(editing.id);
    get().close();
    StorageService.SaveConnections(list).catch((error: unknown) => console.error('Failed to save connections', error));
    return true;
  },
}));

connectionUi.setDialogError = (text) => useConnectionDialogStore.getState().setError(text);
connectionUi.closeDialog = () => {
  if (useConnectionDialogStore.getState().isOpen) useConnectionDialogStore.getState().close();
};
