#!/usr/bin/env bash
# Starts a throwaway MariaDB, a second MariaDB that requires TLS, and sshd on
# free loopback ports, runs a command with their coordinates in PELLORY_TEST_*
# variables, then stops the servers and deletes their files however the
# command ends. Exits with its status.
#
#   tools/test-servers.sh run CMD [ARGS...]
set -euo pipefail

if [[ $# -lt 2 || $1 != run ]]; then
  echo "usage: $0 run CMD [ARGS...]" >&2
  exit 2
fi
shift

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/lib/common.sh
source "$here/lib/common.sh"
# shellcheck source=SCRIPTDIR/lib/mariadb.sh
source "$here/lib/mariadb.sh"
# shellcheck source=SCRIPTDIR/lib/sshd.sh
source "$here/lib/sshd.sh"
# shellcheck source=SCRIPTDIR/lib/tls.sh
source "$here/lib/tls.sh"

tmp=""
cmd_pid=""
tls_install_pid=""
TLS_MARIADB_PID=""

# shellcheck disable=SC2317  # called from the EXIT trap
cleanup() {
  trap - EXIT INT TERM HUP
  if [[ -n $cmd_pid ]]; then stop_pid "$cmd_pid" 5; fi
  sshd_stop
  mariadb_stop
  if [[ -n $tls_install_pid ]]; then stop_pid "$tls_install_pid" 5; fi
  MARIADB_PID=$TLS_MARIADB_PID mariadb_stop
  if [[ -n $tmp ]]; then rm -rf "$tmp"; fi
}
trap cleanup EXIT
# exit runs the EXIT trap, so a signal cleans up the same way as a normal end.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

tmp=$(mktemp -d -t pellory-test.XXXXXXXX)
# Traversable (not readable) so the ssh test user can reach authorized_keys.
chmod 0711 "$tmp"
mkdir -m 0700 "$tmp/mariadb" "$tmp/mariadb-tls" "$tmp/tls" "$tmp/ssh"

# The TLS server's data directory is made while the first server starts.
mariadb_install "$tmp/mariadb-tls" &
tls_install_pid=$!
mariadb_start "$tmp/mariadb"
mysql_password=$(random_secret)
ro_password=$(random_secret)
mariadb_create_admin pellory "$mysql_password"
mariadb_create_reader pellory_ro "$ro_password"
mariadb_root_sql "CREATE DATABASE pellory_test"
echo "MariaDB ready on 127.0.0.1:$MARIADB_PORT" >&2

# Reachable on 127.0.0.1, which its certificate names, and on 127.0.0.2, which it does not.
tls_make_certs "$tmp/tls"
wait "$tls_install_pid"
tls_install_pid=""
main_mariadb=("$MARIADB_PID" "$MARIADB_PORT" "$MARIADB_SOCKET" "$MARIADB_DIR")
mariadb_start "$tmp/mariadb-tls" --bind-address=127.0.0.1,127.0.0.2 \
  --ssl-ca="$TLS_CA" --ssl-cert="$TLS_SERVER_CERT" --ssl-key="$TLS_SERVER_KEY" \
  --require-secure-transport=ON
TLS_MARIADB_PID=$MARIADB_PID
TLS_MARIADB_PORT=$MARIADB_PORT
TLS_MARIADB_SOCKET=$MARIADB_SOCKET
MARIADB_PID=${main_mariadb[0]} MARIADB_PORT=${main_mariadb[1]}
MARIADB_SOCKET=${main_mariadb[2]} MARIADB_DIR=${main_mariadb[3]}
tls_password=$(random_secret)
x509_password=$(random_secret)
MARIADB_SOCKET=$TLS_MARIADB_SOCKET mariadb_root_sql "
  CREATE USER 'pellory'@'%' IDENTIFIED BY '$tls_password';
  GRANT ALL PRIVILEGES ON *.* TO 'pellory'@'%';
  CREATE USER 'pellory_x509'@'%' IDENTIFIED BY '$x509_password' REQUIRE X509;
  GRANT SELECT ON *.* TO 'pellory_x509'@'%';"
echo "MariaDB with TLS ready on 127.0.0.1:$TLS_MARIADB_PORT" >&2

sshd_prepare_user
sshd_start "$tmp/ssh"
echo "sshd ready on 127.0.0.1:$SSHD_PORT" >&2

export PELLORY_TEST_MYSQL_HOST=127.0.0.1
export PELLORY_TEST_MYSQL_PORT=$MARIADB_PORT
export PELLORY_TEST_MYSQL_USER=pellory
export PELLORY_TEST_MYSQL_PASSWORD=$mysql_password
export PELLORY_TEST_MYSQL_RO_USER=pellory_ro
export PELLORY_TEST_MYSQL_RO_PASSWORD=$ro_password
export PELLORY_TEST_MYSQL_DATABASE=pellory_test
export PELLORY_TEST_MYSQL_SOCKET=$MARIADB_SOCKET
export PELLORY_TEST_TLS_MYSQL_HOST=127.0.0.1
export PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST=127.0.0.2
export PELLORY_TEST_TLS_MYSQL_PORT=$TLS_MARIADB_PORT
export PELLORY_TEST_TLS_MYSQL_USER=pellory
export PELLORY_TEST_TLS_MYSQL_PASSWORD=$tls_password
export PELLORY_TEST_TLS_MYSQL_X509_USER=pellory_x509
export PELLORY_TEST_TLS_MYSQL_X509_PASSWORD=$x509_password
export PELLORY_TEST_TLS_CA=$TLS_CA
export PELLORY_TEST_TLS_OTHER_CA=$TLS_OTHER_CA
export PELLORY_TEST_TLS_CLIENT_CERT=$TLS_CLIENT_CERT
export PELLORY_TEST_TLS_CLIENT_KEY=$TLS_CLIENT_KEY
export PELLORY_TEST_SSH_HOST=127.0.0.1
export PELLORY_TEST_SSH_PORT=$SSHD_PORT
export PELLORY_TEST_SSH_USER=$SSHD_USER
export PELLORY_TEST_SSH_PASSWORD=$SSHD_PASSWORD
export PELLORY_TEST_SSH_KEY_ED25519=$SSHD_KEY_ED25519
export PELLORY_TEST_SSH_KEY_RSA=$SSHD_KEY_RSA
export PELLORY_TEST_SSH_KEY_RSA_PEM=$SSHD_KEY_RSA_PEM
export PELLORY_TEST_SSH_KEY_ENCRYPTED=$SSHD_KEY_ENCRYPTED
export PELLORY_TEST_SSH_KEY_PASSPHRASE=$SSHD_KEY_PASSPHRASE
export PELLORY_TEST_SSH_KNOWN_HOSTS=$SSHD_KNOWN_HOSTS

# In the background so a signal reaches our trap at once instead of after
# CMD ends; <&0 keeps CMD's stdin (a background job would get /dev/null).
# The lock fd is closed so a daemon left by CMD cannot hold it.
"$@" <&0 {SSHD_ACTIVE_FD}>&- &
cmd_pid=$!
rc=0
wait "$cmd_pid" || rc=$?
cmd_pid=""
exit "$rc"
