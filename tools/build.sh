#!/usr/bin/env bash
# Installs what is missing, then builds the UI and the backend into build/.
#   tools/build.sh [cmake target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/tools/install-deps.sh"

# npm modules: reinstalled only when the lock file changed.
lock_hash=$(sha256sum "$root/frontend/package-lock.json" | cut -d' ' -f1)
stamp="$root/frontend/node_modules/.pellory-lock-hash"
if [[ ! -f $stamp || $(cat "$stamp") != "$lock_hash" ]]; then
  echo "Installing npm modules"
  (cd "$root/frontend" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_hash" > "$stamp"
fi

# The linter has its own modules (it needs a TypeScript 5 compiler); same rule.
lint_hash=$(sha256sum "$root/frontend/lint/package-lock.json" | cut -d' ' -f1)
lint_stamp="$root/frontend/lint/node_modules/.pellory-lock-hash"
if [[ ! -f $lint_stamp || $(cat "$lint_stamp") != "$lint_hash" ]]; then
  echo "Installing lint modules"
  (cd "$root/frontend/lint" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lint_hash" > "$lint_stamp"
fi

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" ${1:+--target "$@"}
