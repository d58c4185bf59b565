#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format (.clang-format) writes it. Writes a
# JUnit report with one test case for the whole tree when given a path.
#   tools/check-format.sh [REPORT.xml]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
report=${1:-}

cd "$root" || exit 1
unformatted=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then unformatted+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')

if ((${#unformatted[@]} == 0)); then
  echo "clang-format: the tree is formatted"
  failure=""
  status=0
else
  echo "clang-format: ${#unformatted[@]} file(s) differ (run clang-format -i on them):"
  printf '  %s\n' "${unformatted[@]}"
  failure="<failure message=\"${#unformatted[@]} file(s) not formatted\">$(printf '%s\n' "${unformatted[@]}")</failure>"
  status=1
fi
if [[ -n $report ]]; then
  printf '<testsuite name="format" tests="1" failures="%d"><testcase classname="format" name="clang-format tree">%s</testcase></testsuite>\n' \
    "$status" "$failure" > "$report"
fi
exit $status
