#!/usr/bin/env bash
# Installs every Debian package Vorn needs to build, run and test. Idempotent:
# when everything is already installed, apt is not touched.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libpq-dev libmariadb-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql-15 mariadb-server-core mariadb-client-core
  dbus-daemon gnome-keyring libsecret-tools
  xvfb xauth x11-apps imagemagick
  openssl ca-certificates python3
  clang libclang-rt-14-dev libpg-query-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# Package scripts must not start system database services on 5432/3306.
policy=/usr/sbin/policy-rc.d
created_policy=0
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee $policy >/dev/null
  $sudo chmod +x $policy
  created_policy=1
fi
cleanup() { [[ $created_policy -eq 1 ]] && $sudo rm -f "$policy"; }
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
