#!/usr/bin/env bash
# Runs a command with a private session bus and an unlocked GNOME keyring serving the Secret
# Service, in a throw-away home folder.
set -euo pipefail
if [ "${ORVEX_IN_PRIVATE_BUS:-}" != 1 ]; then
  exec env ORVEX_IN_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'test-keyring' | gnome-keyring-daemon --unlock --components=secrets > /dev/null
"$@"
