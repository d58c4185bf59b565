import { describe, expect, it } from 'vitest';
import { bindService } from './binding.ts';
import { BridgeClient, HOST_METHODS } from './client.ts';
import { methodId, qualifiedName } from './fnv1a.ts';
import { boundMethods, hostMethodTable, methodTable } from './methods.ts';
import { testBoundMethods } from './testMethods.ts';
import { FakeServer } from './testing/fakeSocket.ts';

function fakeBackend() {
  const server = new FakeServer();
  const client = new BridgeClient({ url: () => 'ws://test/bridge', socketFactory: server.factory });
  return {
    server,
    db: bindService('DBService', methodTable.DBService, () => client),
    storage: bindService('StorageService', methodTable.StorageService, () => client),
    update: bindService('UpdateService', methodTable.UpdateService, () => client),
    /** Answers the last call with `value` and returns what the page sent. */
    answer(value: unknown) {
      const message = server.current.lastMessage();
      server.current.deliver({ type: 'result', id: message.id, value });
      return message;
    },
  };
}

describe('method table', () => {
  it('has no two methods with the same ID', () => {
    const all = [...boundMethods, ...testBoundMethods];
    const byId = new Map<number, string>();
    for (const { service, method } of all) {
      const name = qualifiedName(service, method);
      const id = methodId(service, method);
      expect(byId.get(id), `${name} collides`).toBeUndefined();
      byId.set(id, name);
    }
  });

  it('declares a HostService method for every host operation', () => {
    const declared = Object.keys(hostMethodTable.HostService);
    expect(Object.values(HOST_METHODS).sort()).toStrictEqual(declared.sort());
  });

  it('keeps test-only methods out of the app table', () => {
    expect(boundMethods.map((m) => m.service)).not.toContain('TestService');
    expect(testBoundMethods.every((m) => m.service === 'TestService')).toBe(true);
  });

  it.each([
    ['DBService', 'ExecuteQuery', 2],
    ['DBService', 'ExportDatabaseFooterSQL', 0],
    ['DBService', 'ExportDatabaseToFile', 4],
    ['DBService', 'ExportQueryToFile', 5],
    ['StorageService', 'LoadHistoryEntries', 3],
    ['StorageService', 'RememberWhereFilterHistory', 4],
    ['StorageService', 'LoadData', 2],
    ['StorageService', 'SaveProjectData', 3],
    ['StorageService', 'LoadProjectData', 3],
    ['UpdateService', 'StartDownload', 2],
    ['UpdateService', 'OpenReleasePage', 0],
  ])('declares %s.%s with %d arguments', (service, method, argCount) => {
    expect(boundMethods).toContainEqual({ service, method, argCount });
  });
});

describe('typed wrappers', () => {
  it('call by method ID with positional arguments and resolve with the result', async () => {
    const backend = fakeBackend();
    const tables = backend.db.GetTables('conn_db', 'db');
    backend.server.current.open();
    const sent = backend.answer(['t1', 't2']);
    expect(sent).toMatchObject({ type: 'call', method: methodId('DBService', 'GetTables'), args: ['conn_db', 'db'] });
    await expect(tables).resolves.toStrictEqual(['t1', 't2']);
  });

  it('hand records over as they arrive: omitted optional keys stay omitted, rows untouched', async () => {
    const backend = fakeBackend();
    const result = backend.db.ExecuteQuery('c', 'SELECT 1');
    backend.server.current.open();
    const wire = {
      columns: ['1', 'b'],
      columnTypes: { '1': 'BIGINT' },
      rows: [[1, null], ['x', 'y']],
      rowsTruncated: false,
      error: '',
      warning: '',
      time: 3,
      rowsAffected: 0,
      isExec: false,
    };
    backend.answer(wire);
    const value = await result;
    expect(value).toStrictEqual(wire);
    expect('rowTokens' in value).toBe(false);
  });

  it('resolve methods without a result with nothing, and results as sent', async () => {
    const backend = fakeBackend();
    const disconnect = backend.db.Disconnect('c');
    backend.server.current.open();
    backend.answer(null);
    await expect(disconnect).resolves.toBeUndefined();

    const data = backend.storage.LoadJSON('update_settings.json');
    backend.answer('{"autoCheck":true}');
    await expect(data).resolves.toBe('{"autoCheck":true}');

    const version = backend.update.GetAppVersion();
    expect(backend.answer('3.4.0')).toMatchObject({ args: [] });
    await expect(version).resolves.toBe('3.4.0');
  });
});
