// Checks the CMake build layout of a configured build folder, through CMake's file API:
//  - no source file is compiled by two targets (product code in a test binary, a driver copied
//    into each fuzz target);
//  - every header of src/ that a target includes belongs to that target or to a library it links,
//    directly or through another library, so the links state the real layering.
// Prints each problem and exits 1 when there is one.
//   node tools/check-build-layout.mjs BUILD_DIR
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, isAbsolute, join, relative, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
const api = join(build, '.cmake', 'api', 'v1');

// Ask for the code model and let CMake answer it (a configure from the cache is quick).
mkdirSync(join(api, 'query', 'client-pellory'), { recursive: true });
writeFileSync(join(api, 'query', 'client-pellory', 'codemodel-v2'), '');
execFileSync('cmake', [build], { stdio: ['ignore', 'ignore', 'inherit'] });

const reply = join(api, 'reply');
const readReply = (file) => JSON.parse(readFileSync(join(reply, file), 'utf8'));
const index = readReply(readdirSync(reply).filter((f) => f.startsWith('index-')).sort().at(-1));
const codemodel = readReply(
  index.objects.find((o) => o.kind === 'codemodel' && o.version.major === 2).jsonFile,
);
const root = codemodel.paths.source;
const src = join(root, 'src');
const targets = codemodel.configurations[0].targets.map((t) => readReply(t.jsonFile));
const byId = new Map(targets.map((t) => [t.id, t]));

const problems = [];
const abs = (path) => (isAbsolute(path) ? path : join(root, path));
const isCompiled = (s) => s.compileGroupIndex !== undefined;

// 1. Each compiled source in one target only.
const owners = new Map();
for (const target of targets) {
  for (const source of target.sources ?? []) {
    if (!isCompiled(source)) continue;
    const path = abs(source.path);
    owners.set(path, [...(owners.get(path) ?? []), target.name]);
  }
}
for (const [path, names] of owners) {
  if (names.length > 1) {
    problems.push(`${relative(root, path)} is compiled by ${names.length} targets: ${names.join(', ')}`);
  }
}

// 2. Headers of src/ come from the target itself or from what it links.
// The target that owns a header: the one compiling the .cpp of the same name, else the one
// compiling most files of the header's folder.
const ownerOfHeader = (header) => {
  const stem = join(dirname(header), basename(header, extname(header)));
  const same = owners.get(`${stem}.cpp`);
  if (same) return same[0];
  const counts = new Map();
  for (const [path, names] of owners) {
    if (dirname(path) === dirname(header)) counts.set(names[0], (counts.get(names[0]) ?? 0) + 1);
  }
  return [...counts].sort((a, b) => b[1] - a[1])[0]?.[0];
};
const reachable = (target) => {
  const seen = new Set();
  const stack = [target];
  while (stack.length > 0) {
    for (const dep of stack.pop().dependencies ?? []) {
      const next = byId.get(dep.id);
      if (next && !seen.has(next.name)) {
        seen.add(next.name);
        stack.push(next);
      }
    }
  }
  return seen;
};
const includesOf = (file) =>
  [...readFileSync(file, 'utf8').matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)].map((m) => m[1]);

for (const target of targets) {
  const compiled = (target.sources ?? []).filter(isCompiled).map((s) => abs(s.path));
  if (compiled.length === 0) continue;
  const dirs = (target.compileGroups ?? []).flatMap((g) => (g.includes ?? []).map((i) => i.path));
  const linked = reachable(target);
  const visited = new Set();
  const visit = (file) => {
    if (visited.has(file) || !existsSync(file)) return;
    visited.add(file);
    for (const name of includesOf(file)) {
      const found = [dirname(file), ...dirs].map((d) => join(d, name)).find((p) => existsSync(p));
      if (!found) continue;
      if (found.startsWith(src + '/')) {
        const owner = ownerOfHeader(found);
        if (owner && owner !== target.name && !linked.has(owner)) {
          problems.push(
            `${target.name}: ${relative(root, file)} includes ${name} of ${owner}, which it does not link`,
          );
          continue;
        }
      }
      visit(found);
    }
  };
  compiled.forEach(visit);
}

for (const problem of [...new Set(problems)]) console.log(problem);
process.exit(problems.length > 0 ? 1 : 0);
