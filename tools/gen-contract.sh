#!/usr/bin/env bash
# Regenerates the UI's bridge contract (frontend/src/bridge/generated/) from the backend's
# declarations. Usage: tools/gen-contract.sh [build dir, default: build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target pellory-contract
"$build/tools/contract/pellory-contract" "$root/frontend/src/bridge/generated"
echo "wrote $root/frontend/src/bridge/generated"
