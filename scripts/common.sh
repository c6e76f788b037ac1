# Shared set-up for scripts/run.sh and scripts/test.sh: install missing Debian packages, then
# configure (once) and build incrementally. Sourced, not run.
set -euo pipefail

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KV_BUILD=${KV_BUILD:-$KV_ROOT/build}

kv_install_packages() {
  local wanted missing=()
  mapfile -t wanted < <(grep -v '^\s*#' "$KV_ROOT/scripts/packages.txt" | sed '/^\s*$/d')
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Cài các gói còn thiếu: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

kv_build() {
  if [ ! -f "$KV_BUILD/build.ninja" ]; then
    cmake -S "$KV_ROOT" -B "$KV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$KV_BUILD" --parallel "$(nproc)"
  "$KV_ROOT/scripts/fetch-fonts.sh" "$KV_BUILD/bin/fonts"
  "$KV_ROOT/scripts/fetch-rtc-sdk.sh" "$KV_BUILD/bin/rtc"
}
