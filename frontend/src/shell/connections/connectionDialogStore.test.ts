// The dialog's save / test / delete rules around the root store. The backend cannot run
// inside vitest, so its two calls are replaced here; the browser tests use the real one.

import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { DBService, StorageService } from '../../bridge/methods.ts';
import type { CancellablePromise } from '../../bridge/client.ts';
import type { ConnectionConfig, ConnectionTestResult } from '../../bridge/records.ts';
import { initI18n } from '../../i18n/index.ts';
import { useDialogQueue } from '../../ui/dialogQueue.ts';
import { useToastStore } from '../../ui/toastStore.ts';
import type { Project } from '../workspace/projectIdentity.ts';
import { useRootStore } from '../workspace/rootStore.ts';
import { useConnectionDialogStore } from './connectionDialogStore.ts';
import { newConnectionDraft } from './connectionRecord.ts';
import { useConnectionTreeStore } from './connectionTreeStore.ts';

function answer<T>(value: Promise<T>): CancellablePromise<T> {
  return Object.assign(value, { cancel: () => {} });
}

const stored: ConnectionConfig = { ...newConnectionDraft('prod'), id: '1700000000000', recentDatabases: { app: 1 } };
const other: ConnectionConfig = { ...newConnectionDraft('other'), id: '1700000000001' };
const project = (db: string, conn = stored): Project => ({ ...conn, id: `${conn.id}_${db}`, baseConnId: conn.id, dbname: db });

const initialRoot = useRootStore.getState();
const initialToast = useToastStore.getState();
const dialog = () => useConnectionDialogStore.getState();

beforeAll(async () => {
  await initI18n('en');
});

beforeEach(() => {
  useRootStore.setState(
    {
      ...initialRoot,
      connections: [stored, other],
      projects: [project('app'), project('logs'), project('x', other)],
      activeProjectId: `${stored.id}_app`,
    },
    true,
  );
  dialog().close();
});

afterEach(() => {
  vi.restoreAllMocks();
  useDialogQueue.setState({ queue: [] });
  useToastStore.setState(initialToast, true);
});

describe('saving an edit', () => {
  it('closes every open project of the connection first, then saves the merged record', async () => {
    const closeProjects = vi.fn(async () => true);
    const saved: ConnectionConfig[][] = [];
    useRootStore.setState({
      closeProjects,
      saveConnections: async (list: ConnectionConfig[]) => {
        saved.push(list);
        useRootStore.setState({ connections: list });
      },
    });
    dialog().openEdit(stored);
    dialog().updateDraft({ name: 'prod-eu', host: 'db.eu' });
    expect(await dialog().save()).toBe(true);
    expect(closeProjects).toHaveBeenCalledWith([`${stored.id}_app`, `${stored.id}_logs`]);
    expect(saved).toHaveLength(1);
    expect(saved[0]?.[0]).toMatchObject({ id: stored.id, name: 'prod-eu', host: 'db.eu', recentDatabases: { app: 1 } });
    expect(saved[0]?.[1]).toBe(other);
    expect(dialog().isOpen).toBe(false);
  });

  it('saves nothing and stays open when the user cancels the close', async () => {
    const saveConnections = vi.fn(async () => {});
    useRootStore.setState({ closeProjects: async () => false, saveConnections });
    dialog().openEdit(stored);
    dialog().updateDraft({ name: 'renamed' });
    expect(await dialog().save()).toBe(false);
    expect(saveConnections).not.toHaveBeenCalled();
    expect(useRootStore.getState().connections[0]?.name).toBe('prod');
    expect(dialog()).toMatchObject({ isOpen: true, saving: false, draft: { name: 'renamed' } });
  });

  it('a new connection closes nothing and is appended', async () => {
    const closeProjects = vi.fn(async () => true);
    let savedList: ConnectionConfig[] = [];
    useRootStore.setState({ closeProjects, saveConnections: async (list: ConnectionConfig[]) => void (savedList = list) });
    dialog().openNew();
    expect(dialog().draft.name).toBe('New connection');
    expect(await dialog().save()).toBe(true);
    expect(closeProjects).not.toHaveBeenCalled();
    expect(savedList.map((c) => c.name)).toEqual(['prod', 'other', 'New connection']);
    expect(savedList[2]?.id).toMatch(/^\d{13,}$/);
  });

  it('a failed store write shows the error for 8 seconds and keeps the dialog and the list', async () => {
    const show = vi.fn();
    useToastStore.setState({ show });
    useRootStore.setState({
      saveConnections: async () => {
        throw new Error('insert connection 1: disk I/O error');
      },
    });
    dialog().openNew();
    expect(await dialog().save()).toBe(false);
    expect(show).toHaveBeenCalledWith('insert connection 1: disk I/O error', 8000);
    expect(dialog().isOpen).toBe(true);
    expect(useRootStore.getState().connections).toHaveLength(2);
  });
});

describe('opening', () => {
  it('editing from a project record edits the saved connection', () => {
    dialog().openEdit(project('logs'));
    expect(dialog().editing).toBe(stored);
    expect(dialog().draft).toMatchObject({ id: stored.id, dbname: '', name: 'prod' });
    expect(dialog().draft.baseConnId).toBeUndefined();
  });
});

describe('testing', () => {
  it('reports a missing SSH credential without calling the server', async () => {
    const fetch = vi.spyOn(DBService, 'TestConnection');
    dialog().openNew();
    dialog().updateDraft({ useSsh: true, sshHost: 'bastion', sshUser: 'ubuntu' });
    await dialog().test();
    expect(fetch).not.toHaveBeenCalled();
    expect(dialog().testMessage).toEqual({ kind: 'error', text: 'Provide an SSH password or private key path.' });
    expect(dialog().testing).toBe(false);
  });

  it('counts the databases found, and the message goes when a connection field changes', async () => {
    const fetch = vi
      .spyOn(DBService, 'TestConnection')
      .mockImplementation(() => answer(Promise.resolve({ databases: ['a', 'b', 'c'] })));
    dialog().openEdit(stored);
    dialog().setError('Access denied');
    await dialog().test();
    expect(fetch.mock.calls[0]?.[0]).toMatchObject({ id: stored.id, baseConnId: stored.id, dbname: '' });
    expect(dialog()).toMatchObject({
      error: '',
      testing: false,
      testMessage: { kind: 'success', text: 'Connection successful. Found 3 databases.' },
    });
    dialog().updateDraft({ name: 'just a label', color: '#000000', isReadOnly: true });
    expect(dialog().testMessage).not.toBeNull();
    dialog().updateDraft({ port: '3307' });
    expect(dialog().testMessage).toBeNull();
  });

  it('says which TLS version the test connection used, and a TLS change clears the message', async () => {
    vi.spyOn(DBService, 'TestConnection').mockImplementation(() =>
      answer(Promise.resolve({ databases: ['a', 'b'], tlsVersion: 'TLSv1.3', tlsCipher: 'TLS_AES_256_GCM_SHA384' })),
    );
    dialog().openEdit(stored);
    await dialog().test();
    expect(dialog().testMessage).toEqual({ kind: 'success', text: 'Connection successful (TLS 1.3). Found 2 databases.' });
    dialog().updateDraft({ tlsCaFile: '/etc/ca.pem' });
    expect(dialog().testMessage).toBeNull();
  });

  it('shows the failure text, or the fallback when there is none', async () => {
    vi.spyOn(DBService, 'TestConnection')
      .mockImplementationOnce(() => answer(Promise.reject(new Error("Access denied for user 'x'"))))
      .mockImplementationOnce(() => answer(Promise.reject(new Error(''))));
    dialog().openNew();
    await dialog().test();
    expect(dialog().testMessage).toEqual({ kind: 'error', text: "Access denied for user 'x'" });
    await dialog().test();
    expect(dialog().testMessage).toEqual({ kind: 'error', text: 'Connection test failed.' });
  });

  it('drops an answer that arrives after the dialog was closed and reopened', async () => {
    let finish: (found: ConnectionTestResult) => void = () => {};
    vi.spyOn(DBService, 'TestConnection').mockImplementation(() =>
      answer(new Promise<ConnectionTestResult>((resolve) => (finish = resolve))),
    );
    dialog().openNew();
    const running = dialog().test();
    expect(dialog().testing).toBe(true);
    dialog().close();
    dialog().openEdit(stored);
    finish({ databases: ['a'] });
    await running;
    expect(dialog()).toMatchObject({ testMessage: null, testing: false, editing: stored });
  });
});

describe('deleting', () => {
  it('asks first; answered no, nothing changes', async () => {
    const write = vi.spyOn(StorageService, 'SaveConnections').mockImplementation(() => answer(Promise.resolve()));
    const before = useRootStore.getState().connections;
    dialog().openEdit(stored);
    const removing = dialog().remove();
    const question = useDialogQueue.getState().queue[0];
    expect(question).toMatchObject({ type: 'confirm', title: 'Delete connection' });
    expect(question?.message).toContain(`"${stored.name}"`);
    useDialogQueue.getState().settleCurrent(undefined);
    expect(await removing).toBe(false);
    expect(useRootStore.getState().connections).toBe(before);
    expect(write).not.toHaveBeenCalled();
    expect(dialog().isOpen).toBe(true);
  });

  it('removes the record and its cached databases, keeps its open projects, saves the list', async () => {
    const write = vi.spyOn(StorageService, 'SaveConnections').mockImplementation(() => answer(Promise.resolve()));
    useConnectionTreeStore.setState({ databases: { [stored.id]: ['app'] }, expanded: new Set([stored.id]) });
    dialog().openEdit(stored);
    const removing = dialog().remove();
    expect(write).not.toHaveBeenCalled();
    useDialogQueue.getState().settleCurrent(true);
    expect(await removing).toBe(true);
    expect(useDialogQueue.getState().queue).toHaveLength(0);
    expect(useRootStore.getState().connections).toEqual([other]);
    expect(useRootStore.getState().projects).toHaveLength(3);
    expect(useConnectionTreeStore.getState().databases[stored.id]).toBeUndefined();
    expect(useConnectionTreeStore.getState().expanded.has(stored.id)).toBe(false);
    expect(write).toHaveBeenCalledWith([other]);
    expect(dialog().isOpen).toBe(false);
  });
});
