#!/usr/bin/env bash
# Makes a release: builds the program stamped with its build code, packs the archive the self-updater
# installs (kestrovane-<version>-<code>.tar.gz: one folder with the executable, its assets, fonts, the call
# engine's script and the install marker) and writes the manifest entry with its size and SHA-256.
#
#   bash scripts/release.sh <build code> <download address of the archive's folder> [deployment.ini]
#
# Everything lands in build-release/release/: the archive and latest.json. Publish the archive at the
# address given, then the entry as linux/latest.json (and in linux/history.json) of the deployment's
# manifest location; scripts/publish-release.sh does it for the local backend.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
code=${1:?build code (a whole number above the installed one)}
base=${2:?download address of the folder the archive is published in}
ini=${3:-$KV_ROOT/deploy/local.ini}
[[ $code =~ ^[1-9][0-9]*$ ]] || { echo "Mã bản dựng phải là số nguyên dương: $code" >&2; exit 2; }

kv_install_packages
out=$KV_ROOT/build-release
cmake -S "$KV_ROOT" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVANE_BUILD_CODE="$code" -DKESTROVANE_DEPLOYMENT="$(realpath "$ini")" >/dev/null
cmake --build "$out" --parallel "$(nproc)" --target kestrovane
"$KV_ROOT/scripts/fetch-fonts.sh" "$out/bin/fonts"
"$KV_ROOT/scripts/fetch-rtc-sdk.sh" "$out/bin/rtc"
rm -rf "$out/release"
(cd "$out" && cpack -G TGZ >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name="kestrovane-$version-$code.tar.gz"
archive="$out/release/$name"
[ -f "$archive" ] || { echo "Không tạo được gói $name" >&2; exit 1; }
size=$(stat -c %s "$archive")
sha=$(sha256sum "$archive" | cut -d' ' -f1)
cat > "$out/release/latest.json" <<JSON
{
  "versionCode": $code,
  "versionName": "$version",
  "date": "$(date +%d/%m/%Y)",
  "title": "Phiên bản $version",
  "items": [],
  "url": "${base%/}/$name",
  "size": $size,
  "sha256": "$sha"
}
JSON
echo "$archive"
echo "$out/release/latest.json"
