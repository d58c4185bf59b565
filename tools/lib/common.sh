# Shared helpers for the throwaway-server scripts. Source it; do not run it.
# shellcheck shell=bash

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# True when nothing listens on 127.0.0.1:$1.
port_is_free() {
  local port=$1
  if command -v ss >/dev/null; then
    [[ -z $(ss -Hltn "sport = :$port" 2>/dev/null) ]]
  else
    ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
  fi
}

# Prints a random free loopback port in 20000-60000. Random rather than
# sequential so that parallel runs rarely even try the same one; the
# launchers still retry when a port is taken between the check and the bind.
pick_free_port() {
  local port _
  for _ in $(seq 1 100); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40001))
    if port_is_free "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "no free port found in 20000-60000" >&2
  return 1
}

# 24 hex characters from the kernel's random source; coreutils only.
random_secret() {
  od -An -N12 -tx1 /dev/urandom | tr -d ' \n'
}

# Stops a child process we started: SIGTERM, then SIGKILL after $2 seconds.
stop_pid() {
  local pid=$1 grace=${2:-10} i
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || as_root kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < grace * 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || as_root kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# Prints the last lines of a log file, indented, to stderr.
log_tail() {
  [[ -f $1 ]] && tail -n "${2:-15}" "$1" | sed 's/^/    /' >&2
  return 0
}
