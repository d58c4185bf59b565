# Launches a private MariaDB in a given directory on a free loopback port.
# Source after common.sh. Sets MARIADB_PID, MARIADB_PORT, MARIADB_SOCKET.
# shellcheck shell=bash

MARIADB_PID=""
MARIADB_PORT=""
MARIADB_SOCKET=""
MARIADB_DIR=""

# mariadb_install DIR: initialises DIR/data (about a second; may run in the background while
# another server starts).
mariadb_install() {
  local dir=$1
  # A private temporary folder: bootstraps running side by side must not share /tmp's names.
  mkdir -p "$dir/data" "$dir/tmp"
  if ! mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" \
    --user="$(id -un)" --auth-root-authentication-method=normal --skip-test-db \
    >"$dir/install.log" 2>&1; then
    echo "mariadb-install-db failed:" >&2
    log_tail "$dir/install.log" 60
    return 1
  fi
}

# mariadb_start DIR [MARIADBD-ARGS...]: initialises DIR/data unless mariadb_install did, and
# starts the server on 127.0.0.1 (the arguments may add or replace options).
mariadb_start() {
  MARIADB_DIR=$1
  shift
  local data=$MARIADB_DIR/data log=$MARIADB_DIR/error.log attempt i
  local user
  user=$(id -un)
  mkdir -p "$data" "$MARIADB_DIR/tmp"
  MARIADB_SOCKET=$MARIADB_DIR/s.sock
  if [[ ! -d $data/mysql ]]; then mariadb_install "$MARIADB_DIR" || return 1; fi

  for attempt in 1 2 3 4 5; do
    MARIADB_PORT=$(pick_free_port) || return 1
    : >"$log"
    mariadbd --no-defaults --user="$user" --datadir="$data" \
      --bind-address=127.0.0.1 --port="$MARIADB_PORT" --socket="$MARIADB_SOCKET" \
      --pid-file="$MARIADB_DIR/mariadbd.pid" --log-error="$log" \
      --tmpdir="$MARIADB_DIR/tmp" \
      --skip-log-bin --innodb-buffer-pool-size=64M --skip-name-resolve "$@" \
      </dev/null >/dev/null 2>&1 &
    MARIADB_PID=$!
    # Ping through our own socket: the server binds TCP before the socket and
    # aborts if TCP fails, so a socket answer also means our port is ours.
    for ((i = 0; i < 300; i++)); do
      if ! kill -0 "$MARIADB_PID" 2>/dev/null; then break; fi
      if mariadb-admin --no-defaults --socket="$MARIADB_SOCKET" -uroot \
        --connect-timeout=1 ping >/dev/null 2>&1; then
        mariadb_drop_tcp_root
        return
      fi
      sleep 0.1
    done
    if kill -0 "$MARIADB_PID" 2>/dev/null; then
      echo "MariaDB did not come up within 30 s:" >&2
      log_tail "$log"
      return 1
    fi
    wait "$MARIADB_PID" 2>/dev/null || true
    MARIADB_PID=""
    if ! grep -qiE 'bind on tcp/ip port|address already in use' "$log"; then
      echo "MariaDB exited while starting:" >&2
      log_tail "$log"
      return 1
    fi
    # Someone took the port between our check and the bind: try another.
  done
  echo "MariaDB: no usable port after $attempt attempts" >&2
  return 1
}

# The fresh server has password-less root accounts for TCP hosts; any local
# user could use them. Root keeps only the socket, which sits in a private dir.
mariadb_drop_tcp_root() {
  local drops
  drops=$(mariadb_root_sql "SELECT GROUP_CONCAT(CONCAT(QUOTE(User), '@', QUOTE(Host)))
    FROM mysql.user WHERE User = 'root' AND Host <> 'localhost'") || return 1
  if [[ -n $drops && $drops != NULL ]]; then
    mariadb_root_sql "DROP USER $drops"
  fi
}

# mariadb_root_sql SQL: runs SQL as root over the private socket.
mariadb_root_sql() {
  mariadb --no-defaults --socket="$MARIADB_SOCKET" -uroot --batch --skip-column-names -e "$1"
}

# mariadb_create_admin USER PASSWORD: a user with every privilege, reachable
# over TCP (127.0.0.1) and over the socket (localhost).
mariadb_create_admin() {
  local u=$1 p=$2 h sql=""
  for h in 127.0.0.1 localhost; do
    sql+="CREATE USER '$u'@'$h' IDENTIFIED BY '$p';"
    sql+="GRANT ALL PRIVILEGES ON *.* TO '$u'@'$h' WITH GRANT OPTION;"
  done
  mariadb_root_sql "$sql"
}

# mariadb_create_reader USER PASSWORD: a user that may only SELECT.
mariadb_create_reader() {
  local u=$1 p=$2 h sql=""
  for h in 127.0.0.1 localhost; do
    sql+="CREATE USER '$u'@'$h' IDENTIFIED BY '$p';"
    sql+="GRANT SELECT ON *.* TO '$u'@'$h';"
  done
  mariadb_root_sql "$sql"
}

mariadb_stop() {
  stop_pid "$MARIADB_PID" 20
  MARIADB_PID=""
}
