#!/usr/bin/env bash
# Puts the video-call vendor's browser SDK (the npm package agora-rtc-sdk-ng, pinned below) into the folder
# the call window loads it from (<bin>/rtc). The tarball is checked against its pinned sha512 integrity
# before anything is unpacked, and only the browser bundle is kept. Without network the program still builds
# and runs: it has no SDK then, and calls say they are unavailable. The program never loads the SDK from the
# network itself.
set -uo pipefail
dest=${1:?destination folder}
version=4.24.8
integrity='sha512-TkHDu1HxYcjfbvpmOfOAucSgMJRlphODQlVN6fwAMCh7yIKt6J4O3wITNCvUkEVi9aaZTjeJOZ+onFUu/zlnuw=='
url="https://registry.npmjs.org/agora-rtc-sdk-ng/-/agora-rtc-sdk-ng-$version.tgz"
bundle=AgoraRTC_N-production.js
marker="$dest/.sdk-version"

[ -f "$dest/$bundle" ] && [ "$(cat "$marker" 2>/dev/null)" = "$version" ] && exit 0
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

file="$work/pkg.tgz"
if ! curl -fsSL --retry 2 --max-time 300 "$url" -o "$file"; then
  echo "Không tải được bộ thư viện cuộc gọi (không có mạng?): $url — cuộc gọi sẽ không dùng được." >&2
  exit 0
fi
want=$(printf '%s' "${integrity#sha512-}" | base64 -d | od -An -tx1 -v | tr -d ' \n')
got=$(sha512sum "$file" | cut -d' ' -f1)
if [ "$want" != "$got" ]; then
  echo "Bộ thư viện cuộc gọi tải về sai mã kiểm tra, bỏ qua: $url" >&2
  exit 0
fi
if ! tar -xzf "$file" -C "$work" "package/$bundle" || [ ! -s "$work/package/$bundle" ]; then
  echo "Gói thư viện cuộc gọi không có $bundle, bỏ qua." >&2
  exit 0
fi
# The bundle first, the marker last: an interrupted copy is fetched again next time.
rm -f "$marker"
cp "$work/package/$bundle" "$dest/$bundle.part" && mv "$dest/$bundle.part" "$dest/$bundle" \
  && printf '%s\n' "$version" > "$marker"
exit 0
