#!/usr/bin/env bash
# Runs COMMAND inside a private D-Bus session with an unlocked gnome-keyring
# as its Secret Service, so keychain code runs against the real thing.
#   with-keyring.sh COMMAND...
set -euo pipefail

if [[ -z ${VORN_IN_KEYRING_SESSION:-} ]]; then
  export VORN_IN_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/vorn-keyring.XXXXXX)
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data
mkdir -p "$XDG_DATA_HOME"

keyring_password=$(openssl rand -hex 12)
printf %s "$keyring_password" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$runtime/keyring.log" 2>&1 &
keyring_pid=$!
cleanup() { kill "$keyring_pid" 2>/dev/null || true; rm -rf "$runtime"; }
trap cleanup EXIT

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 100); do has_owner && break; sleep 0.1; done
if has_owner; then
  export VORN_TEST_SECRET_SERVICE=1
else
  echo "The Secret Service (gnome-keyring) did not start; see $runtime/keyring.log" >&2
  [[ ${CI:-} == true ]] && exit 1
fi

"$@"
