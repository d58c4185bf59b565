#!/usr/bin/env bash
# The native window under a virtual display: created hidden, shown when the page asks, and what
# it shows is not blank; it ends cleanly when its window is closed and on SIGTERM.
#   native_window_smoke.sh PELLORY_BINARY WM_CLOSE_BINARY
set -euo pipefail
binary=$1
wm_close=$2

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

log="$work/out.log"
wait_for_line() {
  local pattern=$1 deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    grep -q "$pattern" "$log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(tail -5 "$log")"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}

# Starts the program on its own data directory, with its output in $log.
start_app() {
  log="$work/$1.log"
  PELLORY_DATA_DIR="$work/data-$1" PELLORY_TRACE_WINDOW=1 "$binary" > "$log" 2>&1 &
  app_pid=$!
}

start_app first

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

# Ends the running program (its window shown) the given way and checks that it ended cleanly:
# status 0, no critical warning, none of the web view's processes left behind.
check_clean_exit() {
  local how=$1 children status=0
  children=$(pgrep -P "$app_pid" || true)
  [[ -n $children ]] || fail "$how: the web view started no processes"
  case $how in
    close)
      # The page's own close button, top right of the frameless window.
      eval "$(xdotool search --onlyvisible --name '^Pellory$' getwindowgeometry --shell)"
      xdotool mousemove $((X + WIDTH - 16)) $((Y + 12)) click 1
      ;;
    wm-close)
      # A window manager's close (Alt+F4, the task bar), which the page never sees as a click.
      "$wm_close" "$(xdotool search --onlyvisible --name '^Pellory$' | head -n1)"
      ;;
    sigterm) kill -TERM "$app_pid" ;;
  esac
  for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$how: the program is still running after 10 s"
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "$how: exit status $status"
  ! grep -n "CRITICAL" "$log" || fail "$how: critical warnings on standard error"
  sleep 0.5
  local left=()
  for child in $children; do
    # A zombie is gone: it only waits for init to reap it.
    [[ $(cat "/proc/$child/comm" 2>/dev/null) == WebKit* &&
      $(awk '{print $3}' "/proc/$child/stat" 2>/dev/null) != Z ]] && left+=("$child")
  done
  ((${#left[@]} == 0)) || { kill -9 "${left[@]}" 2>/dev/null; fail "$how: processes left behind: ${left[*]}"; }
  echo "ok - ends cleanly on $how"
}

# The page has mounted its window buttons once the main view is painted; give it a moment.
sleep 1
check_clean_exit close

# A console restored from the store, typed into and closed with the window's own button at
# once: what was typed is in the store afterwards. Needs the test MariaDB of tools/test-servers.sh.
if [[ -n ${PELLORY_TEST_MYSQL_HOST:-} ]]; then
  db="$work/data-first/pellory.db"
  quote() { local text=${1//\'/\'\'}; printf "'%s'" "$text"; }
  database=$(quote "$PELLORY_TEST_MYSQL_DATABASE")
  project="'smoke_' || $database"
  sqlite3 "$db" "
    INSERT INTO connections VALUES ('smoke', json_object('id', 'smoke', 'name', 'Smoke',
      'host', $(quote "$PELLORY_TEST_MYSQL_HOST"), 'port', $(quote "$PELLORY_TEST_MYSQL_PORT"),
      'user', $(quote "$PELLORY_TEST_MYSQL_USER"), 'password', $(quote "$PELLORY_TEST_MYSQL_PASSWORD"),
      'dbname', $database));
    INSERT OR REPLACE INTO app_state VALUES ('open_projects.json', json_object('projects',
      json_array(json_object('connectionId', 'smoke', 'database', $database)), 'activeProjectId', $project));
    INSERT INTO workspace_sessions VALUES ($project, 'script-smoke-1', 0);
    INSERT INTO workspace_tabs VALUES ($project, 'script-smoke-1', 0, json_object('type', 'script',
      'name', 'Untitled-1.sql', 'dbName', $database, 'query', 'SELECT 1', 'isPersisted', json('false'),
      'dirty', json('true')), 0);"
  stored_text() { sqlite3 "$db" "SELECT state_json FROM workspace_tabs WHERE tab_id = 'script-smoke-1'" 2>/dev/null || true; }
  wait_for_store() {
    local query=$1 pattern=$2 deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
      sqlite3 "$db" "$query" 2>/dev/null | grep -qF -- "$pattern" && return 0
      kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(tail -5 "$log")"
      sleep 0.2
    done
    fail "timed out waiting for '$pattern' in the store"
  }

  # Starts the program, types WORD into the restored console and closes the window the given
  # way; the word must be in the store afterwards.
  type_then_close() {
    local how=$1 probe=$2 word=$3 probed=""
    start_app first
    wait_for_line "window: shown"
    # The project reopened and connected: it was recorded as a recent database.
    wait_for_store "SELECT config_json FROM connections" "recentDatabases"
    eval "$(xdotool search --onlyvisible --name '^Pellory$' getwindowgeometry --shell)"
    # The console's editor loads on demand: until a probe typed into it (below its text, where
    # the caret goes to the end) is written by the timed save, click and type it again.
    for _ in $(seq 1 30); do
      xdotool mousemove $((X + 900)) $((Y + 500)) click 1
      xdotool type --delay 20 "$probe"
      for _ in $(seq 1 10); do
        stored_text | grep -qF -- "$probe" && { probed=1; break; }
        sleep 0.2
      done
      [[ -n $probed ]] && break
      kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(tail -5 "$log")"
    done
    [[ -n $probed ]] || fail "keys typed into the restored console never reached the store"
    # One word of lower-case letters: under load xdotool has been seen to drop a Shift or a
    # space. The web view hands queued keys to the page one by one while a click may overtake
    # them; the pause before the close is a person's, reaching for the button.
    xdotool type --delay 40 "$word"
    sleep 0.5
    check_clean_exit "$how"
    stored_text | grep -qF "$word" ||
      fail "$how: the text typed just before it is not in the store: $(stored_text)"
    echo "ok - text typed just before the window closed ($how) is kept"
  }
  type_then_close close '/*p*/' typedbeforeclose
  # A window manager's close goes through the page too, before the window goes.
  type_then_close wm-close '/*q*/' typedbeforewmclose
else
  echo "ok - drafts on close skipped: no test MariaDB (run through tools/test-servers.sh)"
fi

# A stored dark theme: the window is dark from the moment it shows, before the page has drawn.
mkdir -m 700 "$work/data-second"
sqlite3 "$work/data-second/pellory.db" \
  "CREATE TABLE app_state (key TEXT PRIMARY KEY, value_json TEXT NOT NULL);
   INSERT INTO app_state VALUES ('window-appearance.json', '\"dark\"'),
                                ('editor_settings.json', '{\"themeMode\":\"dark\"}');"
start_app second
wait_for_line "window: shown"
import -window root "$work/shown.png"
eval "$(xdotool search --onlyvisible --name '^Pellory$' getwindowgeometry --shell)"
brightness=$(convert "$work/shown.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -colorspace Gray \
  -format "%[fx:int(100*mean)]" info:)
((brightness < 35)) || fail "the dark-theme window showed light (brightness $brightness%)"
echo "ok - a dark theme shows dark from the first frame (brightness $brightness%)"
sleep 1
check_clean_exit sigterm
