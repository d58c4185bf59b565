#!/usr/bin/env bash
# Proves the throwaway servers work exactly as exported. Run it under
#   tools/test-servers.sh run tests/integration/test_servers_check.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=SCRIPTDIR/../../tools/lib/common.sh
source "$root/tools/lib/common.sh"

: "${PELLORY_TEST_MYSQL_PORT:?run this under tools/test-servers.sh run}"

work=$(mktemp -d)
forward_pid=""
cleanup() {
  if [[ -n $forward_pid ]]; then stop_pid "$forward_pid" 5; fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
out=$work/out

report() {
  if [[ $1 -eq 0 ]]; then
    echo "ok - $2"
    passed=$((passed + 1))
  else
    echo "not ok - $2"
    sed 's/^/#   /' "$out"
    failed=$((failed + 1))
  fi
}

# expect_output NAME WANT CMD...: CMD succeeds and prints exactly WANT.
expect_output() {
  local name=$1 want=$2 got rc=0
  shift 2
  "$@" >"$out" 2>&1 || rc=$?
  got=$(<"$out")
  if [[ $rc -eq 0 && $got != "$want" ]]; then
    echo "expected '$want', got '$got'" >>"$out"
    rc=1
  fi
  report "$rc" "$name"
}

# expect_refusal NAME PATTERN CMD...: CMD fails and says why (PATTERN, ERE).
expect_refusal() {
  local name=$1 pattern=$2 rc=0
  shift 2
  if "$@" >"$out" 2>&1; then
    echo "succeeded but should have failed" >>"$out"
    rc=1
  elif ! grep -qE "$pattern" "$out"; then
    echo "failed without matching /$pattern/" >>"$out"
    rc=1
  fi
  report "$rc" "$name"
}

# --- MariaDB -----------------------------------------------------------------

sql_tcp() { # USER PASSWORD PORT SQL
  mariadb --no-defaults --protocol=tcp -h "$PELLORY_TEST_MYSQL_HOST" -P "$3" \
    -u "$1" --password="$2" --batch --skip-column-names \
    --connect-timeout=5 "$PELLORY_TEST_MYSQL_DATABASE" -e "$4"
}
admin=("$PELLORY_TEST_MYSQL_USER" "$PELLORY_TEST_MYSQL_PASSWORD" "$PELLORY_TEST_MYSQL_PORT")
reader=("$PELLORY_TEST_MYSQL_RO_USER" "$PELLORY_TEST_MYSQL_RO_PASSWORD" "$PELLORY_TEST_MYSQL_PORT")

expect_output "mysql admin login over TCP" "pellory@127.0.0.1" \
  sql_tcp "${admin[@]}" "SELECT CURRENT_USER()"
expect_output "mysql admin login over the socket" "pellory@localhost" \
  mariadb --no-defaults --socket="$PELLORY_TEST_MYSQL_SOCKET" -u "$PELLORY_TEST_MYSQL_USER" \
  --password="$PELLORY_TEST_MYSQL_PASSWORD" --batch --skip-column-names -e "SELECT CURRENT_USER()"
expect_output "mysql admin writes to the test database" "2	héllo" \
  sql_tcp "${admin[@]}" "CREATE TABLE smoke (id INT PRIMARY KEY, s VARCHAR(10)) CHARSET utf8mb4;
    INSERT INTO smoke VALUES (2, 'héllo'); SELECT * FROM smoke; DROP TABLE smoke"
expect_output "mysql read-only login" "pellory_ro@127.0.0.1" \
  sql_tcp "${reader[@]}" "SELECT CURRENT_USER()"
expect_refusal "mysql read-only user cannot create a table" "CREATE command denied" \
  sql_tcp "${reader[@]}" "CREATE TABLE nope (id INT)"
expect_refusal "mysql wrong password is refused" "Access denied" \
  sql_tcp "$PELLORY_TEST_MYSQL_USER" wrong-password "$PELLORY_TEST_MYSQL_PORT" "SELECT 1"
expect_refusal "mysql root has no TCP login" "Access denied" \
  sql_tcp root "" "$PELLORY_TEST_MYSQL_PORT" "SELECT 1"

# --- MariaDB with TLS ----------------------------------------------------------

tls_sql() { # HOST USER PASSWORD TLS-OPTIONS... -- SQL is the last argument
  local host=$1 user=$2 password=$3
  shift 3
  mariadb --no-defaults --protocol=tcp -h "$host" -P "$PELLORY_TEST_TLS_MYSQL_PORT" \
    -u "$user" --password="$password" --batch --skip-column-names --connect-timeout=5 "$@"
}
tls_admin=("$PELLORY_TEST_TLS_MYSQL_HOST" "$PELLORY_TEST_TLS_MYSQL_USER"
  "$PELLORY_TEST_TLS_MYSQL_PASSWORD")
verified=(--ssl --ssl-ca="$PELLORY_TEST_TLS_CA" --ssl-verify-server-cert)

expect_output "tls server verifies as 127.0.0.1 against its CA" "TLSv1.3" \
  tls_sql "${tls_admin[@]}" "${verified[@]}" \
  -e "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'SSL_VERSION'"
expect_refusal "tls server refuses a login without TLS" "Access denied" \
  tls_sql "${tls_admin[@]}" --skip-ssl -e "SELECT 1"
expect_refusal "tls server certificate does not name 127.0.0.2" "certificate" \
  tls_sql "$PELLORY_TEST_TLS_MYSQL_OTHER_NAME_HOST" "$PELLORY_TEST_TLS_MYSQL_USER" \
  "$PELLORY_TEST_TLS_MYSQL_PASSWORD" "${verified[@]}" -e "SELECT 1"
expect_refusal "tls server is not signed by the other CA" "certificate" \
  tls_sql "${tls_admin[@]}" --ssl --ssl-ca="$PELLORY_TEST_TLS_OTHER_CA" --ssl-verify-server-cert \
  -e "SELECT 1"
x509=("$PELLORY_TEST_TLS_MYSQL_HOST" "$PELLORY_TEST_TLS_MYSQL_X509_USER"
  "$PELLORY_TEST_TLS_MYSQL_X509_PASSWORD")
expect_refusal "tls X509 user needs a client certificate" "Access denied" \
  tls_sql "${x509[@]}" --ssl -e "SELECT 1"
expect_output "tls X509 user logs in with the client certificate" "pellory_x509@%" \
  tls_sql "${x509[@]}" --ssl --ssl-cert="$PELLORY_TEST_TLS_CLIENT_CERT" \
  --ssl-key="$PELLORY_TEST_TLS_CLIENT_KEY" -e "SELECT CURRENT_USER()"

# --- sshd --------------------------------------------------------------------

ssh_base=(ssh -n -F /dev/null -p "$PELLORY_TEST_SSH_PORT" -o ConnectTimeout=5
  -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes -o IdentitiesOnly=yes)
target=$PELLORY_TEST_SSH_USER@$PELLORY_TEST_SSH_HOST
trusted=(-o "UserKnownHostsFile=$PELLORY_TEST_SSH_KNOWN_HOSTS")

# Answers ssh's prompt (passphrase or password) from $ASKPASS_ANSWER, with no tty.
askpass=$work/askpass
# shellcheck disable=SC2016  # expanded by the askpass script, not here
printf '#!/bin/sh\nprintf "%%s\\n" "$ASKPASS_ANSWER"\n' >"$askpass"
chmod 0700 "$askpass"
with_answer() { # ANSWER CMD...
  ASKPASS_ANSWER=$1 SSH_ASKPASS=$askpass SSH_ASKPASS_REQUIRE=force "${@:2}" </dev/null
}

modes=$(stat -c %a "$PELLORY_TEST_SSH_KEY_ED25519" "$PELLORY_TEST_SSH_KEY_RSA" \
  "$PELLORY_TEST_SSH_KEY_RSA_PEM" "$PELLORY_TEST_SSH_KEY_ENCRYPTED" | sort -u)
expect_output "ssh private keys are mode 0600" 600 echo "$modes"

while read -r name key header; do
  expect_output "ssh login with $name key" "$PELLORY_TEST_SSH_USER" \
    "${ssh_base[@]}" "${trusted[@]}" -o BatchMode=yes -i "${!key}" "$target" id -un
  expect_output "$name key file format" "$header" head -n 1 "${!key}"
done <<'EOF'
ed25519 PELLORY_TEST_SSH_KEY_ED25519 -----BEGIN OPENSSH PRIVATE KEY-----
RSA PELLORY_TEST_SSH_KEY_RSA -----BEGIN OPENSSH PRIVATE KEY-----
RSA-PEM PELLORY_TEST_SSH_KEY_RSA_PEM -----BEGIN RSA PRIVATE KEY-----
EOF

expect_refusal "ssh encrypted key fails in batch mode" "Permission denied" \
  "${ssh_base[@]}" "${trusted[@]}" -o BatchMode=yes -i "$PELLORY_TEST_SSH_KEY_ENCRYPTED" \
  "$target" true
expect_output "ssh encrypted key works with its passphrase" "$PELLORY_TEST_SSH_USER" \
  with_answer "$PELLORY_TEST_SSH_KEY_PASSPHRASE" "${ssh_base[@]}" "${trusted[@]}" \
  -o NumberOfPasswordPrompts=1 -o PasswordAuthentication=no \
  -i "$PELLORY_TEST_SSH_KEY_ENCRYPTED" "$target" id -un

password_only=(-o PubkeyAuthentication=no -o PreferredAuthentications=password
  -o NumberOfPasswordPrompts=1)
expect_output "ssh password login" "$PELLORY_TEST_SSH_USER" \
  with_answer "$PELLORY_TEST_SSH_PASSWORD" "${ssh_base[@]}" "${trusted[@]}" \
  "${password_only[@]}" "$target" id -un
expect_refusal "ssh wrong password is refused" "Permission denied" \
  with_answer wrong-password "${ssh_base[@]}" "${trusted[@]}" "${password_only[@]}" "$target" true

# Host keys we do not know, or that changed, must stop the connection.
: >"$work/known_hosts_empty"
ssh-keygen -q -t ed25519 -N '' -f "$work/other_host_key"
printf '[127.0.0.1]:%s %s\n' "$PELLORY_TEST_SSH_PORT" \
  "$(cut -d' ' -f1,2 "$work/other_host_key.pub")" >"$work/known_hosts_changed"
for kind in empty changed; do
  expect_refusal "ssh refuses a host key that is $([[ $kind == empty ]] && echo unknown || echo changed)" \
    "Host key verification failed" \
    "${ssh_base[@]}" -o "UserKnownHostsFile=$work/known_hosts_$kind" -o BatchMode=yes \
    -i "$PELLORY_TEST_SSH_KEY_ED25519" "$target" true
done

# --- MariaDB through an ssh tunnel ---------------------------------------------

local_port=$(pick_free_port)
"${ssh_base[@]}" "${trusted[@]}" -o BatchMode=yes -o ExitOnForwardFailure=yes -N \
  -i "$PELLORY_TEST_SSH_KEY_ED25519" \
  -L "127.0.0.1:$local_port:127.0.0.1:$PELLORY_TEST_MYSQL_PORT" "$target" \
  >"$work/forward.log" 2>&1 &
forward_pid=$!
for ((i = 0; i < 100; i++)); do
  port_is_free "$local_port" || break
  kill -0 "$forward_pid" 2>/dev/null || break
  sleep 0.1
done
expect_output "mysql login through an ssh -L forward" "pellory@127.0.0.1" \
  sql_tcp "$PELLORY_TEST_MYSQL_USER" "$PELLORY_TEST_MYSQL_PASSWORD" "$local_port" \
  "SELECT CURRENT_USER()"
stop_pid "$forward_pid" 5
forward_pid=""

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
