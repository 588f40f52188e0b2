#!/bin/sh
# Runs a test on a private session bus with an unlocked keyring of its own
# (in a temporary HOME), so that the secret store is really used and the
# user's own keyring is never touched.  Without dbus-run-session or
# gnome-keyring-daemon the test runs as it is and uses no secret store.
set -eu
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  echo "no session bus or keyring here: the secret store is not tested" >&2
  exec "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" CORVANE_TEST_KEYRING=1
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c 'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
