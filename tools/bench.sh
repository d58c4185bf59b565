#!/usr/bin/env bash
# Builds every benchmark, runs each under the throwaway servers and prints one table of the
# figures (and the ratios the benchmarks compute) at the end.
#   tools/bench.sh [BUILD_DIR]        (default: build/)
# Inside tools/test-servers.sh already? Then call it with PELLORY_BENCH_INNER=1.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

if [[ ${PELLORY_BENCH_INNER:-} != 1 ]]; then
  if [[ $build == "$root/build" ]]; then
    "$root/tools/build.sh" || exit 1
  else
    cmake --build "$build" -j 2 || exit 1
  fi
  PELLORY_BENCH_INNER=1 exec "$root/tools/test-servers.sh" run "$0" "$build"
fi

# Each command prints its figures one per line; Google Benchmark ones are read as CSV. The native
# window start needs a display of its own; the Chromium start serves the built UI folder.
display="xvfb-run -a -s '-screen 0 1600x1000x24'"
commands=(
  "bridge|'$build/bench/pellory_bench_bridge'"
  "queries|'$build/tests/db/pellory_bench_db'"
  "dump export|'$build/tests/transfer/pellory_bench_dump'"
  "import|'$build/tests/transfer/pellory_bench_import'"
  "result export|'$build/tests/transfer/pellory_bench_result_export'"
  "native start|$display '$build/bench/pellory_bench_native_start' '$build/pellory' 10"
  "native memory|$display '$root/bench/native_memory.sh' '$build'"
  "UI start|node '$root/bench/ui_startup.mjs' --bin '$build/pellory' --dist '$root/frontend/dist' --runs 10 --figures"
)
google=(
  "SQL text:tests/sqltext/pellory_bench_sql_text"
  "store:bench/pellory_bench_storage"
)

rows=()
failed=0
run_one() {
  local label=$1 binary=$2
  shift 2
  if [[ ! -x $binary ]]; then
    echo "missing benchmark $binary" >&2
    failed=1
    return 1
  fi
  echo "=== $label" >&2
}

for entry in "${commands[@]}"; do
  label=${entry%%|*}
  echo "=== $label" >&2
  if ! output=$(bash -c "${entry#*|}"); then
    failed=1
    rows+=("$label|FAILED")
    continue
  fi
  while IFS= read -r line; do
    [[ -n $line ]] && rows+=("$label|$line")
  done <<<"$output"
done

for entry in "${google[@]}"; do
  label=${entry%%:*}
  binary="$build/${entry#*:}"
  run_one "$label" "$binary" || continue
  if ! output=$("$binary" --benchmark_format=csv 2>/dev/null); then
    failed=1
    rows+=("$label|FAILED")
    continue
  fi
  # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,...
  while IFS= read -r line; do
    rows+=("$label|$line")
  done < <(awk -F, 'found {
      name = $1; gsub(/"/, "", name)
      figure = sprintf("%s: %.3g %s", name, $3, $5)
      if ($6 != "") figure = figure sprintf(", %.1f MB/s", $6 / 1e6)
      if ($7 != "") figure = figure sprintf(", %.3g items/s", $7)
      print figure
    }
    /^name,/ { found = 1 }' <<<"$output")
done

# The UI's benchmarks (Node and Chromium) print "FIGURE <group>|<text>" lines.
echo "=== user interface" >&2
if ui=$(PELLORY_TEST_HOST_BIN=$build/tests/pellory-test-host "$root/frontend/bench/run.sh"); then
  :
else
  failed=1
  rows+=("user interface|FAILED (see above)")
fi
while IFS= read -r line; do
  [[ $line == FIGURE\ * ]] && rows+=("UI: ${line#FIGURE }")
done <<<"$ui"

echo
echo "| Benchmark | Figure |"
echo "|---|---|"
for row in "${rows[@]}"; do
  echo "| ${row%%|*} | ${row#*|} |"
done
exit $failed
