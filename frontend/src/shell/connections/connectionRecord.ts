// Building, checking and labelling connection records: the rules behind the dialog's
// test and save and the tree's database listing, kept free of stores and views.

import type { ConnectionConfig } from '../../bridge/records.ts';

export const DEFAULT_COLOR = '#5ea9c6';
export const DEFAULT_SSH_PORT = '22';

/** TLS modes in the order the dialog offers them; an empty or missing mode is Preferred. */
export const TLS_MODES = ['preferred', 'required', 'verifyCa', 'verifyIdentity', 'disabled'] as const;
export type TlsMode = (typeof TLS_MODES)[number];
export const DEFAULT_TLS_MODE: TlsMode = 'preferred';

export function tlsModeOf(connection: Pick<ConnectionConfig, 'tlsMode'>): TlsMode {
  return (TLS_MODES as readonly string[]).includes(connection.tlsMode ?? '') ? (connection.tlsMode as TlsMode) : DEFAULT_TLS_MODE;
}

/** "TLSv1.3" as people write it: "TLS 1.3". */
export function tlsVersionLabel(version: string): string {
  return version.replace(/^TLSv/, 'TLS ');
}
const TEST_CONNECTION_NAME = 'Connection Test';

export function newConnectionDraft(defaultName: string): ConnectionConfig {
  return {
    id: '',
    name: defaultName,
    host: '127.0.0.1',
    port: '3306',
    user: 'root',
    password: '',
    dbname: '',
    color: DEFAULT_COLOR,
    isReadOnly: false,
    useSsh: false,
    sshHost: '',
    sshPort: DEFAULT_SSH_PORT,
    sshUser: '',
    sshKeyPath: '',
    sshPassword: '',
    tlsMode: DEFAULT_TLS_MODE,
  };
}

/** A copy to edit, with the colour and SSH port a form needs. */
export function draftFromConnection(connection: ConnectionConfig): ConnectionConfig {
  return {
    ...connection,
    recentDatabases: connection.recentDatabases ? { ...connection.recentDatabases } : undefined,
    starredDatabases: connection.starredDatabases ? [...connection.starredDatabases] : undefined,
    color: connection.color || DEFAULT_COLOR,
    sshPort: connection.sshPort || DEFAULT_SSH_PORT,
    tlsMode: tlsModeOf(connection),
  };
}

/** The fields the dialog edits; the rest of a stored record is kept as it is at save time. */
export const EDITABLE_FIELDS = [
  'name',
  'host',
  'port',
  'user',
  'password',
  'color',
  'isReadOnly',
  'useSsh',
  'sshHost',
  'sshPort',
  'sshUser',
  'sshPassword',
  'sshKeyPath',
  'tlsMode',
  'tlsCaFile',
  'tlsCertFile',
  'tlsKeyFile',
  'allowPublicKeyRetrieval',
] as const satisfies readonly (keyof ConnectionConfig)[];

/** Changing these makes an earlier test result meaningless. */
export const TEST_RELEVANT_FIELDS: ReadonlySet<keyof ConnectionConfig> = new Set([
  'host',
  'port',
  'user',
  'password',
  'useSsh',
  'sshHost',
  'sshPort',
  'sshUser',
  'sshPassword',
  'sshKeyPath',
  'tlsMode',
  'tlsCaFile',
  'tlsCertFile',
  'tlsKeyFile',
  'allowPublicKeyRetrieval',
]);

export type TestProblem = 'connection.testNeedsHost' | 'connection.testNeedsSsh' | 'connection.testNeedsSshAuth';

const blank = (value: string | undefined) => (value ?? '').trim() === '';

/** The catalogue key of what is missing for a test, or null when the draft can be tried. */
export function testProblem(draft: ConnectionConfig): TestProblem | null {
  if (blank(draft.host) || blank(draft.port) || blank(draft.user)) return 'connection.testNeedsHost';
  if (draft.useSsh) {
    if (blank(draft.sshHost) || blank(draft.sshPort) || blank(draft.sshUser)) return 'connection.testNeedsSsh';
    if (blank(draft.sshPassword) && blank(draft.sshKeyPath)) return 'connection.testNeedsSshAuth';
  }
  return null;
}

/** The record a connection test sends: a throw-away id for a draft never saved. */
export function testConfig(draft: ConnectionConfig, now: number): ConnectionConfig {
  return {
    ...draft,
    id: draft.id || `test_${now}`,
    baseConnId: draft.baseConnId || draft.id || undefined,
    name: draft.name || TEST_CONNECTION_NAME,
    dbname: '',
    sshPort: draft.sshPort || DEFAULT_SSH_PORT,
  };
}

/** The record the tree sends to list a saved connection's databases. */
export function listingConfig(connection: ConnectionConfig): ConnectionConfig {
  return {
    ...connection,
    baseConnId: connection.id,
    dbname: '',
    sshPort: connection.sshPort || DEFAULT_SSH_PORT,
  };
}

function freshId(list: readonly ConnectionConfig[], now: number): string {
  const taken = new Set(list.map((connection) => connection.id));
  let candidate = now;
  while (taken.has(String(candidate))) candidate += 1;
  return String(candidate);
}

function editedFields(draft: ConnectionConfig): Partial<ConnectionConfig> {
  const out: Partial<ConnectionConfig> = {};
  for (const field of EDITABLE_FIELDS) (out as Record<string, unknown>)[field] = draft[field];
  out.sshPort = draft.sshPort || DEFAULT_SSH_PORT;
  return out;
}

export interface SavedList {
  list: ConnectionConfig[];
  saved: ConnectionConfig;
}

/**
 * The list after saving the draft: a new draft gets a time-based id (unique in the list)
 * and is appended; an existing one is merged into its stored record, whose bookkeeping
 * (recent databases, starred, default database) may have moved on while the dialog was open.
 */
export function listWithSavedDraft(list: readonly ConnectionConfig[], draft: ConnectionConfig, now: number): SavedList {
  const stored = draft.id ? list.find((connection) => connection.id === draft.id) : undefined;
  if (!stored) {
    const saved: ConnectionConfig = {
      ...draft,
      ...editedFields(draft),
      id: draft.id || freshId(list, now),
      lastAccessed: now,
    };
    return { list: [...list, saved], saved };
  }
  const saved: ConnectionConfig = { ...stored, ...editedFields(draft), lastAccessed: now };
  return { list: list.map((connection) => (connection === stored ? saved : connection)), saved };
}

/** user@host:port, the fallback label of a connection without a name. */
export function connectionAddress(connection: ConnectionConfig): string {
  return `${connection.user}@${connection.host}:${connection.port}`;
}

/** The title a connection shows: its name, else user@host (as the welcome list does). */
export function connectionTitle(connection: ConnectionConfig): string {
  return connection.name || `${connection.user}@${connection.host}`;
}

/** The name, else the address. */
export function connectionTarget(connection: ConnectionConfig): string {
  return connection.name || connectionAddress(connection);
}

