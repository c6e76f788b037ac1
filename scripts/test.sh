#!/usr/bin/env bash
# Builds and runs the whole test suite: CTest in parallel under a private session bus with an
# unlocked secret-store daemon, so tests use a real bus and the real OS secret store.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_install_packages
kv_build
exec dbus-run-session -- "$KV_ROOT/scripts/with-keyring.sh" \
  ctest --test-dir "$KV_BUILD" --parallel "$(nproc)" --output-on-failure "$@"
