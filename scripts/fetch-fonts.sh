#!/usr/bin/env bash
# Puts the brand font (Hanken Grotesk) and the icon font (Material Design Icons) from their npm packages
# into the folder the app searches (<bin>/fonts). Each package tarball is checked against its pinned
# sha512 integrity before anything is unpacked. Without network the app falls back to the system font.
set -uo pipefail
dest=${1:?destination folder}
[ -f "$dest/.complete" ] && exit 0
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fetch() { # url integrity
  local url=$1 integrity=$2 file="$work/pkg.tgz" want got
  curl -fsSL --retry 2 --max-time 120 "$url" -o "$file" || { echo "Không tải được phông chữ: $url" >&2; return 1; }
  want=$(printf '%s' "${integrity#sha512-}" | base64 -d | od -An -tx1 -v | tr -d ' \n')
  got=$(sha512sum "$file" | cut -d' ' -f1)
  if [ "$want" != "$got" ]; then
    echo "Phông chữ tải về sai mã kiểm tra, bỏ qua: $url" >&2
    return 1
  fi
  rm -rf "$work/package" && tar -xzf "$file" -C "$work" && find "$work/package" -name '*.ttf' -exec cp {} "$dest/" \;
}

ok=0
fetch https://registry.npmjs.org/@expo-google-fonts/hanken-grotesk/-/hanken-grotesk-0.4.3.tgz \
  'sha512-TZn/Ux+nCxEjG/zAenCFbEhOAPxSXN3lo2YU2jHcPsNBPFeicm8feQStL81igJuAwJLCn62VvEOdTtmVEBDl0g==' || ok=1
fetch https://registry.npmjs.org/@mdi/font/-/font-7.4.47.tgz \
  'sha512-43MtGpd585SNzHZPcYowu/84Vz2a2g31TvPMTm9uTiCSWzaheQySUcSyUH/46fPnuPQWof2yd0pGBtzee/IQWw==' || ok=1
[ $ok -eq 0 ] && touch "$dest/.complete"
exit 0
