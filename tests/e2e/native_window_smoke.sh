#!/usr/bin/env bash
# The native window under a virtual display: created hidden, shown when the page asks, and what
# it shows is not blank.
#   native_window_smoke.sh PELLORY_BINARY
set -euo pipefail
binary=$1

if [[ -z ${PELLORY_SMOKE_INNER:-} ]]; then
  export PELLORY_SMOKE_INNER=1 NO_AT_BRIDGE=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

work=$(mktemp -d -t pellory-window.XXXXXX)
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "not ok - $*"; exit 1; }

# Map state of the Pellory window: "IsViewable", "IsUnMapped", or empty when no X window exists yet.
map_state() {
  xwininfo -name Pellory 2>/dev/null | sed -n 's/^ *Map State: //p'  || true
}

wait_for_line() {
  local pattern=$1 deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grep -q "$pattern" "$work/out.log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(tail -5 "$work/out.log")"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}

PELLORY_DATA_DIR="$work/data" PELLORY_TRACE_WINDOW=1 "$binary" > "$work/out.log" 2>&1 &
app_pid=$!

wait_for_line "window: created hidden"
state=$(map_state)
[[ $state != IsViewable ]] || grep -q "window: shown" "$work/out.log" ||
  fail "the window was visible before the page asked for it"
echo "ok - window created hidden"

wait_for_line "window: shown"
for _ in $(seq 1 50); do [[ $(map_state) == IsViewable ]] && break; sleep 0.1; done
[[ $(map_state) == IsViewable ]] || fail "the window is not viewable after the page showed it"
echo "ok - window shown on request"

geometry=$(xwininfo -name Pellory | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
[[ $geometry == 1360x860 ]] || fail "window size is $geometry, expected 1360x860"
echo "ok - window size 1360x860"

# The page needs a moment to paint after the window maps.
colours=0
for _ in $(seq 1 30); do
  import -window root "$work/shot.png"
  colours=$(convert "$work/shot.png" -format %k info:)
  ((colours >= 8)) && break
  sleep 0.5
done
((colours >= 8)) || fail "screenshot looks blank ($colours colours)"
echo "ok - screenshot shows the page ($colours colours)"
cp "$work/shot.png" "${PELLORY_SCREENSHOT_DIR:-$work}/native-window.png" 2>/dev/null || true
