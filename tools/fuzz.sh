#!/usr/bin/env bash
# Builds the fuzz targets in build-sanitize/, where the product libraries themselves are compiled
# under AddressSanitizer and UBSan, and runs each briefly over its seeds and their mutations. Only
# the libraries the targets link are built there (no UI, no server).
#   tools/fuzz.sh [JUNIT_REPORT]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-sanitize

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DPELLORY_SANITIZE=ON -DPELLORY_BUILD_FRONTEND=OFF -DPELLORY_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pellory_fuzz_targets
ctest --test-dir "$build" -R '^(lib)?fuzz_' --output-on-failure ${1:+--output-junit "$1"}
