#!/usr/bin/env bash
# Builds Kestrovane and runs it against the local backend stand-in on 127.0.0.1:54321.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kv_install_packages
kv_build
"$KV_BUILD/bin/devbackend" --port 54321 &
backend_pid=$!
trap 'kill "$backend_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  (exec 3<>/dev/tcp/127.0.0.1/54321) 2>/dev/null && break
  sleep 0.1
done
"$KV_BUILD/bin/kestrovane" "$@"
