#!/usr/bin/env bash
# Runs each test suite, writing JUnit reports into the given folder. Every suite runs even when
# one before it failed; a suite that ends without a report counts as one failure.
#   tools/run-test-suites.sh OUT_DIR   (run inside tools/test-servers.sh)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$1
status=0

run_suite() {
  local name=$1 report=$2
  shift 2
  echo "=== $name"
  if ! "$@"; then status=1; fi
  if [[ ! -s $report ]]; then
    echo "$name produced no report" >&2
    printf '<testsuite name="%s"><testcase name="%s"><failure message="no report"/></testcase></testsuite>\n' \
      "$name" "$name" > "$report"
    status=1
  fi
}

# A check over the whole tree as one JUnit case: passes when the command does, else fails with
# the command's output as its message.
run_check() {
  local name=$1 report=$2
  shift 2
  echo "=== $name"
  local log
  if log=$("$@" 2>&1); then
    printf '<testsuite name="%s" tests="1"><testcase name="%s"/></testsuite>\n' "$name" "$name" > "$report"
  else
    status=1
    printf '%s\n' "$log" >&2
    printf '<testsuite name="%s" tests="1" failures="1"><testcase name="%s"><failure message="%s failed"><![CDATA[%s]]></failure></testcase></testsuite>\n' \
      "$name" "$name" "$name" "${log//]]>/]] >}" > "$report"
  fi
}

run_check eslint "$out/eslint.xml" npm --prefix "$root/frontend/lint" run --silent lint
run_check clang-format "$out/format.xml" "$root/tools/check-format.sh"
run_check build-layout "$out/build-layout.xml" node "$root/tools/check-build-layout.mjs" "$root/build"

run_suite ctest "$out/ctest.xml" \
  ctest --test-dir "$root/build" --output-on-failure -j 2 --timeout 600 --output-junit "$out/ctest.xml"

# The fuzz targets, built with the product code under the sanitizers.
run_suite fuzz "$out/fuzz.xml" "$root/tools/fuzz.sh" "$out/fuzz.xml"

export PELLORY_JUNIT_DIR=$out
run_suite vitest "$out/vitest.xml" npm --prefix "$root/frontend" run --silent test

export PELLORY_TEST_HOST_BIN=$root/build/tests/pellory-test-host
export PELLORY_BIN=$root/build/pellory
run_suite playwright "$out/playwright.xml" npm --prefix "$root/frontend" run --silent e2e

exit $status
