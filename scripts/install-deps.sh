#!/usr/bin/env bash
# Installs every Debian package Vorn needs to build, run and test. Idempotent:
# when everything is already installed, apt is not touched.
set -euo pipefail
source "$(dirname "$0")/step.sh"

packages=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libpq-dev libmariadb-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql-15 mariadb-server-core mariadb-client-core
  dbus-daemon gnome-keyring libsecret-tools
  xvfb xauth x11-apps imagemagick
  openssl ca-certificates python3
  clang libclang-rt-14-dev libpg-query-dev clang-format-14
)

step "checking which packages are installed"
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# Package scripts must not start system database services on 5432/3306. A
# policy the machine already has is left as it is.
policy=/usr/sbin/policy-rc.d
created_policy=0
# An exit trap's status becomes the script's: this one succeeds when it has
# nothing to remove.
cleanup() {
  if [[ $created_policy -eq 1 ]]; then
    step "removing $policy"
    $sudo rm -f "$policy"
  fi
}
trap cleanup EXIT
if [[ ! -e $policy ]]; then
  step "writing $policy"
  created_policy=1
  printf '#!/bin/sh\nexit 101\n' | $sudo tee $policy >/dev/null
  $sudo chmod +x $policy
fi

export DEBIAN_FRONTEND=noninteractive
step "updating the package lists (apt-get update)"
$sudo apt-get update -qq
step "installing ${missing[*]}"
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
