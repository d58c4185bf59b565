// Search palette answer time (the work after the 80 ms typing pause): 50 saved connections with
// 200 known databases each, 5,000 tables in the selected database, 100 saved scripts.
//   cd frontend && npx vitest bench --run bench/palette.bench.ts

import { bench, describe } from 'vitest';
import type { ConnectionConfig } from '../src/bridge/records.ts';
import { newConnectionDraft } from '../src/shell/connections/connectionRecord.ts';
import { searchConnections, searchWorkspace, type WorkspaceSearchInput } from '../src/palette/searchResults.ts';
import { printFigures } from './figure.ts';

const words = ['orders', 'users', 'billing', 'audit', 'catalog', 'events', 'reports', 'shop', 'crm', 'logs'];
const connections: ConnectionConfig[] = Array.from({ length: 50 }, (_, c) => ({
  ...newConnectionDraft(`server ${c}`),
  id: `conn-${c}`,
  host: `db${c}.internal`,
  user: 'app',
  dbname: `${words[c % words.length]}_${c}`,
  recentDatabases: Object.fromEntries(Array.from({ length: 10 }, (_, r) => [`recent_${words[r % words.length]}_${r}`, r])),
}));
const cachedDatabases = Object.fromEntries(
  connections.map((conn, c) => [conn.id, Array.from({ length: 200 }, (_, d) => `${words[(c + d) % words.length]}_db_${d}`)]),
);
const tables = Array.from({ length: 5000 }, (_, t) => `${words[t % words.length]}_${words[(t >> 3) % words.length]}_${t}`);
const input: Omit<WorkspaceSearchInput, 'query'> = {
  project: { connectionId: 'conn-0', name: 'server 0' },
  serverDatabases: cachedDatabases['conn-0'] ?? [],
  connections,
  cachedDatabases,
  scripts: Array.from({ length: 100 }, (_, s) => ({ id: `s${s}`, name: `${words[s % words.length]} report ${s}`, folderPath: '' })),
  selectedDatabase: 'orders_db_0',
  tables,
};
const queries = ['or', 'ord', 'orders', 'shop db', 'audit_1', 'log', 'xyz', 'report', 'bill ing', 'events_catalog_1'];

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] ?? Number.NaN;
}

// Wall time suffers when other processes share the cores; CPU time is what one answer costs.
const cpuMs = () => {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1000;
};

function measure(run: (query: string) => unknown): string {
  const wall: number[] = [];
  const cpu: number[] = [];
  for (let round = 0; round < 30; round += 1) {
    for (const query of queries) {
      const start = performance.now();
      const startCpu = cpuMs();
      run(query);
      cpu.push(cpuMs() - startCpu);
      wall.push(performance.now() - start);
    }
  }
  const line = (label: string, list: number[]) => {
    list.sort((a, b) => a - b);
    return `${label} p50 ${percentile(list, 50).toFixed(2)} ms, p95 ${percentile(list, 95).toFixed(2)} ms`;
  };
  return `${line('wall', wall)}; ${line('cpu', cpu)}`;
}

printFigures('palette', `workspace search: ${measure((query) => searchWorkspace({ ...input, query }))}`);
printFigures('palette', `no-project search: ${measure((query) => searchConnections({ query, connections, cachedDatabases }))}`);

describe('search palette over 50 connections × 200 databases and 5,000 tables', () => {
  bench('workspace search, "ord"', () => {
    searchWorkspace({ ...input, query: 'ord' });
  });
  bench('no-project search, "ord"', () => {
    searchConnections({ query: 'ord', connections, cachedDatabases });
  });
});
