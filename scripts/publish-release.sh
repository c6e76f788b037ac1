#!/usr/bin/env bash
# Publishes a release made by scripts/release.sh to the local backend (127.0.0.1:54321, running): the
# manifest entry becomes autoupdate/linux/latest.json and the only entry of linux/history.json. The
# archive itself is served from the address given to release.sh (for example
# `python3 -m http.server 8765 --bind 127.0.0.1 --directory build-release/release`).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
entry=${1:-$root/build-release/release/latest.json}
backend=${KV_BACKEND:-http://127.0.0.1:54321}
secret=$(sed -n 's/^jwt_secret *= *//p' "$root/deploy/local.ini")
b64url() { openssl base64 -A | tr '+/' '-_' | tr -d '='; }
head=$(printf '%s' '{"alg":"HS256","typ":"JWT"}' | b64url)
body=$(printf '%s' '{"role":"service_role","iss":"kestrovane-dev","exp":4102444800}' | b64url)
sig=$(printf '%s.%s' "$head" "$body" | openssl dgst -sha256 -hmac "$secret" -binary | b64url)
token="$head.$body.$sig"
put() { # key file
  curl -fsS -X POST "$backend/storage/v1/object/autoupdate/$1" -H "Authorization: Bearer $token" \
    -H "apikey: $token" -H "x-upsert: true" -H "Content-Type: application/json" --data-binary "@$2" >/dev/null
}
history=$(mktemp)
trap 'rm -f "$history"' EXIT
{ printf '{"versions":['; cat "$entry"; printf ']}\n'; } > "$history"
put linux/latest.json "$entry"
put linux/history.json "$history"
echo "Đã đăng bản phát hành lên $backend"
