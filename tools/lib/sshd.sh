# Launches a private sshd on a free loopback port, with its own host key,
# client keys and known_hosts. Source after common.sh.
# Sets SSHD_PID, SSHD_PORT, SSHD_USER, SSHD_PASSWORD, SSHD_KEY_*, SSHD_KNOWN_HOSTS.
# shellcheck shell=bash

SSHD_USER=pellory-ssh-test
SSHD_STATE_DIR=/run/pellory-ssh-test
SSHD_PID=""
SSHD_PORT=""
SSHD_PASSWORD=""
SSHD_ACTIVE_FD=""

# Password login needs a real account. All runs share one account, so a run
# only sets a fresh password when no other run is using it; otherwise it
# takes the current one. Each run holds a shared lock on active.lock for its
# whole life to announce itself.
sshd_prepare_user() {
  local guard
  if [[ ! -d $SSHD_STATE_DIR ]]; then
    as_root install -d -m 0700 -o "$(id -u)" "$SSHD_STATE_DIR"
  fi
  exec {guard}>"$SSHD_STATE_DIR/guard.lock"
  flock -w 60 "$guard"
  exec {SSHD_ACTIVE_FD}>"$SSHD_STATE_DIR/active.lock"
  if flock -n -x "$SSHD_ACTIVE_FD"; then
    if ! id "$SSHD_USER" >/dev/null 2>&1; then
      as_root useradd -m -s /bin/bash "$SSHD_USER"
    fi
    SSHD_PASSWORD=$(random_secret)
    echo "$SSHD_USER:$SSHD_PASSWORD" | as_root chpasswd
    (umask 077 && printf '%s\n' "$SSHD_PASSWORD" >"$SSHD_STATE_DIR/password")
    flock -s "$SSHD_ACTIVE_FD"
  else
    flock -s "$SSHD_ACTIVE_FD"
    SSHD_PASSWORD=$(<"$SSHD_STATE_DIR/password")
  fi
  exec {guard}>&-
}

# sshd_make_keys DIR: host key, client keys and authorized_keys.
# DIR/private (0700) holds secrets; DIR/authorized_keys must stay readable by
# the test user because sshd reads it with that user's rights.
sshd_make_keys() {
  local dir=$1 priv=$1/private
  mkdir -m 0700 "$priv"
  chmod 0711 "$dir"
  SSHD_KEY_ED25519=$priv/id_ed25519
  SSHD_KEY_RSA=$priv/id_rsa
  SSHD_KEY_RSA_PEM=$priv/id_rsa_pem
  SSHD_KEY_ENCRYPTED=$priv/id_ed25519_encrypted
  SSHD_KEY_PASSPHRASE=$(random_secret)
  SSHD_KNOWN_HOSTS=$priv/known_hosts
  # RSA generation is the slow part; make all keys at once.
  local pids=() pid failed=0
  ssh-keygen -q -t ed25519 -N '' -C pellory-host -f "$priv/host_ed25519" &
  pids+=($!)
  ssh-keygen -q -t ed25519 -N '' -C pellory-ed25519 -f "$SSHD_KEY_ED25519" &
  pids+=($!)
  ssh-keygen -q -t rsa -b 2048 -N '' -C pellory-rsa -f "$SSHD_KEY_RSA" &
  pids+=($!)
  ssh-keygen -q -m PEM -t rsa -b 2048 -N '' -C pellory-rsa-pem -f "$SSHD_KEY_RSA_PEM" &
  pids+=($!)
  ssh-keygen -q -t ed25519 -N "$SSHD_KEY_PASSPHRASE" -C pellory-encrypted -f "$SSHD_KEY_ENCRYPTED" &
  pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  if ((failed)); then
    echo "ssh-keygen failed" >&2
    return 1
  fi
  chmod 0600 "$SSHD_KEY_ED25519" "$SSHD_KEY_RSA" "$SSHD_KEY_RSA_PEM" "$SSHD_KEY_ENCRYPTED"
  cat "$SSHD_KEY_ED25519.pub" "$SSHD_KEY_RSA.pub" "$SSHD_KEY_RSA_PEM.pub" \
    "$SSHD_KEY_ENCRYPTED.pub" >"$dir/authorized_keys"
  chmod 0644 "$dir/authorized_keys"
}

# sshd_start DIR: keys, config, and the server itself.
sshd_start() {
  local dir=$1 priv=$1/private attempt i
  local log=$priv/sshd.log pidfile=$priv/sshd.pid
  as_root mkdir -p /run/sshd || return 1
  sshd_make_keys "$dir" || return 1
  for attempt in 1 2 3 4 5; do
    SSHD_PORT=$(pick_free_port) || return 1
    cat >"$priv/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $SSHD_PORT
HostKey $priv/host_ed25519
PidFile $pidfile
AuthorizedKeysFile $dir/authorized_keys
StrictModes no
UsePAM no
PubkeyAuthentication yes
PasswordAuthentication yes
KbdInteractiveAuthentication no
PermitRootLogin no
AllowUsers $SSHD_USER
AllowTcpForwarding yes
PermitOpen any
X11Forwarding no
UseDNS no
MaxStartups 100
MaxSessions 100
LogLevel VERBOSE
EOF
    rm -f "$pidfile"
    : >"$log"
    # The lock fd stays with this script; a leftover sshd must not keep it.
    if [[ $(id -u) -eq 0 ]]; then
      /usr/sbin/sshd -D -f "$priv/sshd_config" -E "$log" \
        </dev/null >/dev/null 2>&1 {SSHD_ACTIVE_FD}>&- &
    else
      sudo /usr/sbin/sshd -D -f "$priv/sshd_config" -E "$log" \
        </dev/null >/dev/null 2>&1 {SSHD_ACTIVE_FD}>&- &
    fi
    SSHD_PID=$!
    # sshd writes its pid file only after binding, so pid file + open port
    # means the listener is ours.
    for ((i = 0; i < 300; i++)); do
      if ! kill -0 "$SSHD_PID" 2>/dev/null; then break; fi
      if [[ -s $pidfile ]] && (exec 3<>"/dev/tcp/127.0.0.1/$SSHD_PORT") 2>/dev/null; then
        printf '[127.0.0.1]:%s %s\n' "$SSHD_PORT" "$(cut -d' ' -f1,2 "$priv/host_ed25519.pub")" \
          >"$SSHD_KNOWN_HOSTS"
        return 0
      fi
      sleep 0.05
    done
    if kill -0 "$SSHD_PID" 2>/dev/null; then
      echo "sshd did not come up within 15 s:" >&2
      log_tail "$log"
      return 1
    fi
    wait "$SSHD_PID" 2>/dev/null || true
    SSHD_PID=""
    if ! grep -qiE 'address already in use|cannot bind' "$log"; then
      echo "sshd exited while starting:" >&2
      log_tail "$log"
      return 1
    fi
  done
  echo "sshd: no usable port after $attempt attempts" >&2
  return 1
}

sshd_stop() {
  stop_pid "$SSHD_PID" 5
  SSHD_PID=""
  if [[ -n $SSHD_ACTIVE_FD ]]; then
    exec {SSHD_ACTIVE_FD}>&-
    SSHD_ACTIVE_FD=""
  fi
}
