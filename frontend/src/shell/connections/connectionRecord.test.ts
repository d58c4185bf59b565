import { describe, expect, it } from 'vitest';
import type { ConnectionConfig } from '../../bridge/records.ts';
import {
  connectionTarget,
  draftFromConnection,
  listWithSavedDraft,
  listingConfig,
  newConnectionDraft,
  testConfig,
  testProblem,
  tlsVersionLabel,
} from './connectionRecord.ts';

const NOW = 1_720_000_000_000;

function saved(extra: Partial<ConnectionConfig> = {}): ConnectionConfig {
  return { ...newConnectionDraft('Local'), id: '1700000000000', ...extra };
}

describe('drafts', () => {
  it('a new draft has the defaults and the given name', () => {
    expect(newConnectionDraft('New connection')).toMatchObject({
      id: '',
      name: 'New connection',
      host: '127.0.0.1',
      port: '3306',
      user: 'root',
      password: '',
      color: '#5ea9c6',
      isReadOnly: false,
      useSsh: false,
      sshPort: '22',
      tlsMode: 'preferred',
    });
  });

  it.each<[string, string | undefined, string]>([
    ['a record from before TLS modes', undefined, 'preferred'],
    ['an empty mode', '', 'preferred'],
    ['a mode it knows', 'verifyIdentity', 'verifyIdentity'],
    ['a mode it does not know', 'sometimes', 'preferred'],
  ])('editing %s shows TLS mode %s', (_what, stored, shown) => {
    expect(draftFromConnection(saved({ tlsMode: stored })).tlsMode).toBe(shown);
  });

  it('editing copies the record and fills a missing colour and SSH port', () => {
    const record = saved({ color: undefined, sshPort: '', recentDatabases: { a: 1 } });
    const draft = draftFromConnection(record);
    expect(draft).toMatchObject({ id: record.id, color: '#5ea9c6', sshPort: '22' });
    draft.recentDatabases!.b = 2;
    expect(record.recentDatabases).toEqual({ a: 1 });
  });
});

describe('TLS labels', () => {
  it.each([
    ['TLSv1.3', 'TLS 1.3'],
    ['TLSv1.2', 'TLS 1.2'],
    ['SSLv3', 'SSLv3'],
  ])('%s reads as %s', (version, label) => expect(tlsVersionLabel(version)).toBe(label));
});

describe('test validation', () => {
  const ssh = { useSsh: true, sshHost: 'bastion', sshPort: '22', sshUser: 'ubuntu', sshPassword: 'pw' };
  it.each<[string, Partial<ConnectionConfig>, string | null]>([
    ['defaults are enough', {}, null],
    ['blank host', { host: '  ' }, 'connection.testNeedsHost'],
    ['blank port', { port: '' }, 'connection.testNeedsHost'],
    ['blank user', { user: ' ' }, 'connection.testNeedsHost'],
    ['host first, even with SSH missing', { host: '', useSsh: true }, 'connection.testNeedsHost'],
    ['SSH complete with password', ssh, null],
    ['SSH with key path only', { ...ssh, sshPassword: '', sshKeyPath: '/k' }, null],
    ['SSH host blank', { ...ssh, sshHost: ' ' }, 'connection.testNeedsSsh'],
    ['SSH port blank', { ...ssh, sshPort: '' }, 'connection.testNeedsSsh'],
    ['SSH user blank', { ...ssh, sshUser: '' }, 'connection.testNeedsSsh'],
    ['SSH without password or key', { ...ssh, sshPassword: ' ', sshKeyPath: '' }, 'connection.testNeedsSshAuth'],
    ['SSH fields ignored while the tunnel is off', { useSsh: false, sshHost: '' }, null],
  ])('%s', (_label, patch, problem) => {
    expect(testProblem({ ...newConnectionDraft('x'), ...patch })).toBe(problem);
  });
});

describe('records sent to the backend', () => {
  it('a test of an unsaved draft gets a throw-away id and a name', () => {
    const config = testConfig({ ...newConnectionDraft(''), sshPort: '', dbname: 'kept?' }, NOW);
    expect(config).toMatchObject({ id: `test_${NOW}`, name: 'Connection Test', dbname: '', sshPort: '22' });
    expect(config.baseConnId).toBeUndefined();
  });

  it('a test of a saved draft uses its id and keeps the fields as entered', () => {
    const config = testConfig(saved({ name: 'prod', host: ' db ', sshPort: '2222', dbname: 'app' }), NOW);
    expect(config).toMatchObject({
      id: '1700000000000',
      baseConnId: '1700000000000',
      name: 'prod',
      host: ' db ',
      dbname: '',
      sshPort: '2222',
    });
  });

  it('listing databases uses the saved id as base and no database', () => {
    expect(listingConfig(saved({ dbname: 'app', sshPort: '' }))).toMatchObject({
      id: '1700000000000',
      baseConnId: '1700000000000',
      dbname: '',
      sshPort: '22',
    });
  });
});

describe('saving', () => {
  it('appends a new draft with a time id and lastAccessed', () => {
    const before = [saved()];
    const { list, saved: record } = listWithSavedDraft(before, newConnectionDraft('New'), NOW);
    expect(list).toHaveLength(2);
    expect(record).toMatchObject({ id: String(NOW), name: 'New', lastAccessed: NOW });
    expect(list[1]).toBe(record);
    expect(before).toHaveLength(1);
  });

  it('never reuses a taken id', () => {
    const { saved: record } = listWithSavedDraft([saved({ id: String(NOW) })], newConnectionDraft('New'), NOW);
    expect(record.id).toBe(String(NOW + 1));
  });

  it('merges an edit into the stored record without rolling back its bookkeeping', () => {
    const stored = saved({ name: 'old', dbname: 'app', recentDatabases: { a: 1, b: 2 }, lastAccessed: 5 });
    const other = saved({ id: '1700000000001', name: 'other' });
    // The dialog was opened before "b" was opened.
    const draft = { ...draftFromConnection(saved({ name: 'old', recentDatabases: { a: 1 } })), name: 'new', sshPort: '' };
    const { list, saved: record } = listWithSavedDraft([stored, other], draft, NOW);
    expect(list.map((c) => c.name)).toEqual(['new', 'other']);
    expect(record).toMatchObject({
      id: stored.id,
      name: 'new',
      dbname: 'app',
      recentDatabases: { a: 1, b: 2 },
      sshPort: '22',
      lastAccessed: NOW,
    });
    expect(list[1]).toBe(other);
  });

  it('an edited record that vanished meanwhile is added back rather than lost', () => {
    const draft = draftFromConnection(saved({ name: 'gone' }));
    const { list } = listWithSavedDraft([], draft, NOW);
    expect(list).toEqual([expect.objectContaining({ id: draft.id, name: 'gone', lastAccessed: NOW })]);
  });
});

describe('labels', () => {
  it.each([
    [{ name: 'prod' }, 'prod'],
    [{ name: '', user: 'app', host: 'db', port: '3307' }, 'app@db:3307'],
  ])('%j is called %j', (patch, label) => {
    expect(connectionTarget({ ...newConnectionDraft(''), ...patch })).toBe(label);
  });
});
