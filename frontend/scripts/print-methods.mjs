#!/usr/bin/env node
// Prints the UI's table of bound methods as JSON lines, the same format as the
// backend's `pellory --list-methods`:
//   {"name":"pellory/internal/service.DBService.Connect","id":2834795589,"args":1}
// With --with-test the TestService methods of the test build are included too.
// Lines follow the table's order; sort both sides before comparing.

import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const load = async (file) =>
  (await runnerImport(fileURLToPath(new URL(file, import.meta.url)), { root, configFile: false, logLevel: 'silent' }))
    .module;

const { boundMethods } = await load('../src/bridge/methods.ts');
const { methodId, qualifiedName } = await load('../src/bridge/fnv1a.ts');
const methods = [...boundMethods];
if (process.argv.includes('--with-test')) {
  const { testBoundMethods } = await load('../src/bridge/testMethods.ts');
  methods.push(...testBoundMethods);
}

const lines = methods.map(({ service, method, argCount }) =>
  JSON.stringify({ name: qualifiedName(service, method), id: methodId(service, method), args: argCount }),
);
process.stdout.write(lines.join('\n') + '\n');
