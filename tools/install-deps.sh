#!/usr/bin/env bash
# Installs the Debian packages Pellory builds and tests with; skips quickly when all are present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config clang-format
  # backend libraries
  libmariadb-dev libssh-dev libsqlite3-dev nlohmann-json3-dev libboost1.81-dev
  libcurl4-openssl-dev libssl-dev libfmt-dev libgtest-dev libbenchmark-dev libsecret-1-dev
  # native window
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # throwaway servers and browser tests
  mariadb-server mariadb-client openssh-server openssh-client chromium
  xvfb xauth x11-utils xdotool imagemagick procps sqlite3 tzdata curl
)

# Node.js is not installed from Debian: bookworm's nodejs is 18, and Vite needs 20.19 or newer.
# Checked first so that a machine without it stops at once, before any package is installed.
node_needed=20.19.0
node_version=$(node --version 2>/dev/null || true)
node_version=${node_version#v}
if [[ -z $node_version ]] ||
  [[ $(printf '%s\n%s\n' "$node_needed" "$node_version" | sort -V | head -n1) != "$node_needed" ]]; then
  echo "Pellory needs Node.js $node_needed or newer (with npm); found: ${node_version:-none}." >&2
  echo "Debian 12's own nodejs package is 18. Install Node.js 20 or 22, for example from" >&2
  echo "NodeSource's Debian packages (deb.nodesource.com, package nodejs) or nodejs.org, then run this again." >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# Services must not start on install: tests start their own private instances.
policy=/usr/sbin/policy-rc.d
created_policy=0
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee $policy >/dev/null
  "${sudo_cmd[@]}" chmod 755 $policy
  created_policy=1
fi
trap '[[ $created_policy -eq 1 ]] && "${sudo_cmd[@]}" rm -f $policy' EXIT
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
