#!/usr/bin/env bash
# Runs a command with an unlocked gnome-keyring Secret Service on the current session bus, in a
# private home folder, and stops the daemon afterwards.
set -euo pipefail
keyring_home=$(mktemp -d)
trap 'kill "$keyring_pid" 2>/dev/null || true; rm -rf "$keyring_home"' EXIT
mkdir -p "$keyring_home/.local/share/keyrings"
export XDG_DATA_HOME="$keyring_home/.local/share"
printf 'kestrovane-test\n' | HOME="$keyring_home" gnome-keyring-daemon --foreground --unlock \
  --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'true'; then
    break
  fi
  sleep 0.1
done
unset XDG_DATA_HOME
"$@"
