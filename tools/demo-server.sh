#!/usr/bin/env bash
# Runs a private MariaDB holding the pellory_demo sample database until
# Ctrl-C / SIGTERM, then stops it and deletes its files.
#
#   tools/demo-server.sh [--env-file FILE]
#
# With --env-file, FILE receives PELLORY_DEMO_MYSQL_* lines once the server
# is ready, and is removed again when the server stops.
set -euo pipefail

env_file=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --env-file)
      [[ $# -ge 2 ]] || { echo "--env-file needs a path" >&2; exit 2; }
      env_file=$2
      shift 2
      ;;
    *)
      echo "usage: $0 [--env-file FILE]" >&2
      exit 2
      ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/lib/common.sh
source "$here/lib/common.sh"
# shellcheck source=SCRIPTDIR/lib/mariadb.sh
source "$here/lib/mariadb.sh"

tmp=""
wrote_env=0
# shellcheck disable=SC2317  # called from the EXIT trap
cleanup() {
  trap - EXIT INT TERM HUP
  mariadb_stop
  if [[ -n $tmp ]]; then rm -rf "$tmp"; fi
  if ((wrote_env)); then rm -f "$env_file"; fi
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

tmp=$(mktemp -d -t pellory-demo.XXXXXXXX)
mariadb_start "$tmp"
password=$(random_secret)
mariadb_create_admin pellory "$password"
mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot <"$here/lib/demo-db.sql"

if [[ -n $env_file ]]; then
  # Written whole, then renamed, so a reader never sees half a file.
  (umask 077 && cat >"$env_file.tmp" <<EOF
PELLORY_DEMO_MYSQL_HOST=127.0.0.1
PELLORY_DEMO_MYSQL_PORT=$MARIADB_PORT
PELLORY_DEMO_MYSQL_USER=pellory
PELLORY_DEMO_MYSQL_PASSWORD=$password
PELLORY_DEMO_MYSQL_DATABASE=pellory_demo
EOF
  )
  mv -f "$env_file.tmp" "$env_file"
  wrote_env=1
fi

cat <<EOF
Demo MariaDB is running (Ctrl-C stops it and deletes its data):
  host:     127.0.0.1
  port:     $MARIADB_PORT
  user:     pellory
  password: $password
  database: pellory_demo
EOF

# Waiting on the server itself: a signal interrupts the wait and runs the
# traps; if the server dies on its own, say so and fail.
rc=0
wait "$MARIADB_PID" || rc=$?
MARIADB_PID=""
echo "MariaDB exited unexpectedly (status $rc):" >&2
log_tail "$tmp/error.log"
exit 1
