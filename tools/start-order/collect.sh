#!/usr/bin/env bash
# Writes cmake/start_order.txt: the functions of the program's own code that run while it starts, signs
# in, opens two rooms and scrolls them, then the compiled QML documents that a long chat loads; after
# them, the functions and documents that only the other pages use (a visit to each, the benchmark's page
# tour). The link lays them side by side in that order (cmake/StartOrder.cmake), so these steps touch few
# pages of the program, and a visit to the pages maps their code rather than the code around it. Run it
# again when start-up, the chat or a page has changed much: what the list lacks still works, it only lies
# with the rest of the program.
#
# Needs a built program and benchmarks (build/bin/kestrovane, build/bin/devbackend,
# build/bench/chat_scroll_bench) and valgrind, Xvfb, openbox and xdotool (apt-get install valgrind xvfb
# openbox xdotool). Takes a few minutes: the program runs under callgrind, which notes every function
# that runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${KV_BUILD:-$root/build}"
out="$root/cmake/start_order.txt"
work="$(mktemp -d)"
display=":${KV_DISPLAY:-97}"
port=54321
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

export HOME="$work/home" DISPLAY="$display"
mkdir -p "$HOME"
Xvfb "$display" -screen 0 1400x900x24 >/dev/null 2>&1 & pids+=($!)
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
"$build/bin/devbackend" --port "$port" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 1 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

dbus-run-session -- valgrind --tool=callgrind --demangle=no --dump-instr=no \
  --callgrind-out-file="$work/callgrind.out" "$build/bin/kestrovane" >"$work/app.log" 2>&1 &
app=$!
window=""
for _ in $(seq 1 600); do
  window="$(xdotool search --onlyvisible --class kestrovane 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "the program's window did not show" >&2; exit 1; }
sleep 20
xdotool windowsize "$window" 1280 800 && sleep 5
xdotool windowactivate "$window" && sleep 2
# Sign in (the keyring's question that follows is answered with Escape).
xdotool type --delay 200 "an.nguyen"; xdotool key Tab
xdotool type --delay 200 "kestrovane-demo"; xdotool key Return
sleep 60; xdotool key Escape; sleep 10
# The window sits at the screen's top left under openbox's frame: the room list's rows from there.
room() { xdotool mousemove "$1" "$2" click 1; sleep 40; }
wheel() { xdotool mousemove 900 400; for _ in $(seq 1 "$2"); do xdotool click "$1"; sleep 1; done; sleep 15; }
room 410 605   # Phòng Kỹ thuật
wheel 4 15     # up to the oldest messages
wheel 5 10     # and down again
room 410 525   # Dự án Kestrovane
wheel 4 5
xdotool windowactivate "$window" key alt+F4
wait "$app" || true

# The functions of `program` that ran under callgrind (`out`), by their linker names.
ran_in() {
  awk -v program="$1" '
    match($0, /^(c?ob|c?fn)=\([0-9]+\)/) {
      kind = substr($0, 1, index($0, "=") - 1)
      id = substr($0, length(kind) + 3, RLENGTH - length(kind) - 3)
      name = substr($0, RLENGTH + 2)
      if (kind ~ /ob$/) { if (name != "") objects[id] = name; if (kind == "ob") current = objects[id] }
      else { if (name != "") functions[id] = name; if (kind == "fn" && current == program) ran[functions[id]] = 1 }
    }
    END { for (f in ran) if (f !~ /^0x/ && f != "(below main)") print f }
  ' "$2" | LC_ALL=C sort
}
ran_in "$build/bin/kestrovane" "$work/callgrind.out" >"$work/functions"

# The QML documents a benchmark loads, by the names of their compiled data:
# "qrc:/Kestrovane/Chat/room/ChatRoomPage.qml" is
# QmlCacheGeneratedCode::_0x5f_Kestrovane_Chat_room_ChatRoomPage_qml::qmlData.
qml_documents() {
  KV_TRACE_QML=1 QT_QPA_PLATFORM=xcb dbus-run-session -- "$build/bench/chat_scroll_bench" \
    --benchmark_filter="$1" 2>&1 >/dev/null | awk '
    $1 == "qml-load" && $2 ~ /^qrc:\/Kestrovane\// {
      path = substr($2, 5)
      gsub(/[^A-Za-z0-9]/, "_", path)
      path = "_0x5f_" substr(path, 2)
      print "_ZN21QmlCacheGeneratedCode" length(path) path "7qmlDataE"
    }' | LC_ALL=C sort -u
}
# The long chat's (start-up's among them).
qml_documents 'BM_ScrollLongChat/0' >"$work/documents"
[ -s "$work/documents" ] || { echo "the benchmark named no QML document" >&2; exit 1; }
LC_ALL=C sort -u "$work/functions" "$work/documents" >"$work/listed"

# The pages: the benchmark's tour opens each page once (the calendar twice) and goes back to the chat.
# Its own program holds the same code under the same names; what start-up and the chat already listed
# stays where it is.
QT_QPA_PLATFORM=xcb dbus-run-session -- valgrind --tool=callgrind --demangle=no --dump-instr=no \
  --callgrind-out-file="$work/pages.out" "$build/bench/chat_scroll_bench" --benchmark_filter=BM_PageTour \
  >"$work/pages.log" 2>&1 || { echo "the page tour failed under callgrind" >&2; tail -20 "$work/pages.log" >&2; exit 1; }
ran_in "$build/bench/chat_scroll_bench" "$work/pages.out" | LC_ALL=C comm -23 - "$work/listed" >"$work/page-functions"
qml_documents BM_PageTour | LC_ALL=C comm -23 - "$work/listed" >"$work/page-documents"

cat "$work/functions" "$work/documents" "$work/page-functions" "$work/page-documents" >"$out"
echo "$(wc -l <"$work/functions") functions and $(wc -l <"$work/documents") QML documents of start-up and the chat," \
  "$(wc -l <"$work/page-functions") functions and $(wc -l <"$work/page-documents") QML documents of the other pages in $out"
