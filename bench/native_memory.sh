#!/usr/bin/env bash
# Memory (PSS) of the native window's processes as a person uses it: idle after start, with the
# saved connection's workspace and a console open, and with a 10,000-row result in that console.
# Driven through the real window with xdotool. Needs the throwaway MariaDB (tools/test-servers.sh)
# and a display (run under xvfb-run with a 1600x1000 screen).
#   bench/native_memory.sh BUILD_DIR
set -euo pipefail
build=$1
: "${PELLORY_TEST_MYSQL_PORT:?run inside tools/test-servers.sh}"

work=$(mktemp -d -t pellory-memory.XXXXXX)
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export PELLORY_DATA_DIR=$work/data
"$build/pellory-seed-demo" "$PELLORY_TEST_MYSQL_HOST" "$PELLORY_TEST_MYSQL_PORT" \
  "$PELLORY_TEST_MYSQL_USER" "$PELLORY_TEST_MYSQL_PASSWORD" "$PELLORY_TEST_MYSQL_DATABASE" >/dev/null

rows_sent() {
  MYSQL_PWD=$PELLORY_TEST_MYSQL_PASSWORD mariadb -h "$PELLORY_TEST_MYSQL_HOST" \
    -P "$PELLORY_TEST_MYSQL_PORT" -u "$PELLORY_TEST_MYSQL_USER" -N -B \
    -e "SHOW GLOBAL STATUS LIKE 'Rows_sent'" | awk '{print $2}'
}

# "TOTAL MB (backend A MB, network B MB, web C MB)" for the process and its children.
pss_figure() {
  local total=0 parts="" kind kib
  for pid in "$app_pid" $(pgrep -P "$app_pid"); do
    kib=$(awk '/^Pss:/{print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      pellory) kind=backend ;;
      WebKitNetwork*) kind=network ;;
      WebKitWebProc*) kind=web ;;
      *) kind=other ;;
    esac
    total=$((total + kib))
    parts+="${parts:+, }$kind $((kib / 1024)) MB"
  done
  echo "$((total / 1024)) MB ($parts)"
}

PELLORY_TRACE_WINDOW=1 "$build/pellory" >"$work/out.log" 2>&1 &
app_pid=$!
for _ in $(seq 1 300); do grep -q "window: shown" "$work/out.log" && break; sleep 0.1; done
grep -q "window: shown" "$work/out.log" || { echo "the window never showed" >&2; exit 1; }
sleep 3
echo "idle after start: $(pss_figure)"

eval "$(xdotool search --onlyvisible --name '^Pellory$' getwindowgeometry --shell)"
# The welcome screen's recent connection opens its workspace; Ctrl+T a console in it.
xdotool mousemove $((X + 500)) $((Y + 312)) click 1
sleep 3
xdotool key ctrl+t
sleep 3
echo "workspace and an empty console open: $(pss_figure)"

before=$(rows_sent)
xdotool type --delay 5 "SELECT seq, REPEAT('x', 40) AS pad, seq * 3 AS triple FROM seq_1_to_10000 LIMIT 10000"
xdotool key ctrl+Return
sleep 8
sent=$(($(rows_sent) - before))
((sent >= 10000)) || { echo "the console did not read the 10,000 rows (server sent $sent)" >&2; exit 1; }
echo "with a 10,000-row result in the console: $(pss_figure)"
[[ -n ${PELLORY_SCREENSHOT_DIR:-} ]] && import -window root "$PELLORY_SCREENSHOT_DIR/native-10k-rows.png"
exit 0
