#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format (.clang-format) writes it; names the
# files that differ. ./test runs it as one check.
#   tools/check-format.sh
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

cd "$root" || exit 1
unformatted=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then unformatted+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp')

if ((${#unformatted[@]} == 0)); then
  echo "clang-format: the tree is formatted"
  exit 0
fi
echo "clang-format: ${#unformatted[@]} file(s) differ (run clang-format -i on them):"
printf '  %s\n' "${unformatted[@]}"
exit 1
