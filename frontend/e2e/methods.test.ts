import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { methodId, qualifiedName } from '../src/bridge/fnv1a.ts';
import { boundMethods } from '../src/bridge/methods.ts';
import { testBoundMethods } from '../src/bridge/testMethods.ts';
import { expect, test } from './backend.ts';

const run = promisify(execFile);

interface Listed {
  name: string;
  id: number;
  args: number;
}

async function listMethods(bin: string): Promise<Listed[]> {
  const { stdout } = await run(bin, ['--list-methods'], { timeout: 20_000, maxBuffer: 16 * 1024 * 1024 });
  return stdout
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => JSON.parse(line) as Listed);
}

const byName = (a: Listed, b: Listed) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

function ours(withTest: boolean): Listed[] {
  return [...boundMethods, ...(withTest ? testBoundMethods : [])]
    .map(({ service, method, argCount }) => ({
      name: qualifiedName(service, method),
      id: methodId(service, method),
      args: argCount,
    }))
    .sort(byName);
}

const binaries: [string, 'PELLORY_BIN' | 'PELLORY_TEST_HOST_BIN', boolean][] = [
  ['production backend', 'PELLORY_BIN', false],
  ['test backend', 'PELLORY_TEST_HOST_BIN', true],
];

// Services are bound as they are built, so the backend's table is a part of the page's: every
// method it binds must have a wrapper with the same id and argument count.
for (const [label, variable, withTest] of binaries) {
  test(`every method the ${label} binds has a matching wrapper`, async () => {
    const bin = process.env[variable];
    test.skip(!bin, `${variable} is not set`);
    const theirs = (await listMethods(bin ?? '')).sort(byName);
    expect(theirs.length).toBeGreaterThan(0);
    const known = new Map(ours(withTest).map((m) => [m.name, m]));
    for (const method of theirs) {
      expect(known.get(method.name), method.name).toStrictEqual(method);
    }
  });
}
