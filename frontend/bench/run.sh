#!/usr/bin/env bash
# Runs every UI benchmark and prints their figures as "FIGURE <group>|<text>" lines (with the
# benchmarks' own output on stderr). Called by tools/bench.sh inside the throwaway servers, with
# PELLORY_TEST_HOST_BIN set; exits non-zero when a benchmark failed.
set -uo pipefail
frontend=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$frontend"
: "${PELLORY_TEST_HOST_BIN:?PELLORY_TEST_HOST_BIN must name the test backend}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Runs one benchmark command, passing its FIGURE lines to stdout and the rest to stderr.
figures() {
  local out=$work/out.txt
  "$@" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$out"
  [[ ${PIPESTATUS[0]} == 0 ]] || failed=1
  grep -v '^FIGURE ' "$out" >&2
  grep '^FIGURE ' "$out"
}

# Plain Node: the timed loops in vitest's bench runner, and the statement utilities bundled
# as the product ships them.
figures npx vitest bench --run bench/*.bench.ts --outputJson "$work/vitest.json"
if [[ -f $work/vitest.json ]]; then
  node -e '
    const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    for (const file of report.files)
      for (const group of file.groups)
        for (const b of group.benchmarks)
          console.log(`FIGURE ${group.fullName.replace(/^.*? > /, "")}|${b.name}: median ${b.median.toFixed(2)} ms, p99 ${b.p99.toFixed(2)} ms (${b.sampleCount} samples)`);
  ' "$work/vitest.json"
fi
npx rolldown bench/statements.bundle.ts --file "$work/statements.mjs" --format esm --minify >&2 &&
  figures node "$work/statements.mjs"

# Chromium against the real backend: the app's own bundle, then the grid's paint harness.
npx vite build --outDir "$work/dist" >&2 &&
  PELLORY_ASSETS_DIR=$work/dist figures npx playwright test --config bench/playwright.config.ts
npx vite build --config bench/grid/vite.config.ts --outDir "$work/grid-dist" >&2 &&
  PELLORY_ASSETS_DIR=$work/grid-dist figures npx playwright test --config bench/grid/playwright.config.ts
exit $failed
