#!/usr/bin/env bash
# A program of the demo installation keeps its work-path marker in the
# desk's TEMP while it runs, and nothing is left there after it ended.
#   workpath_demo.sh <make_demo.sh> <bin-folder> <data-folder>
set -uo pipefail
make_demo=$1 bin=$2 data=$3
[ -x "$bin/framedemo" ] || { echo "FEHLER: $bin/framedemo fehlt (erst bauen)" >&2; exit 1; }
tmp=$(mktemp -d)
frame=
cleanup() {
  [ -n "$frame" ] && kill "$frame" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; cat "$tmp/out.txt" >&2 2>/dev/null; exit 1; }

"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null || fail "make_demo.sh"
temp=$tmp/demo/TROV/USER.1/TMP
mkdir -m 700 "$tmp/home"
title="QVE - Framedemo Arbeitspfad $$"
printf 'hold\n' > "$tmp/input.txt"
(
  unset DISPLAY WAYLAND_DISPLAY TROVSCREENSHOT EXEC TMPNR
  . "$tmp/demo/trov.env"
  export HOME=$tmp/home TROVDISPLAY=headless TROVMONITORS=1024x768+0+0 TROVINPUT=$tmp/input.txt
  exec "$EXEC/framedemo" --title "$title"
) >"$tmp/out.txt" 2>&1 &
frame=$!

for _ in $(seq 100); do [ -e "$temp/#000000" ] && break; sleep 0.1; done
[ -f "$temp/#000000" ] || fail "keine Marke #000000 in TEMP: $(ls -A "$temp")"
(
  . "$tmp/demo/trov.env"
  export HOME=$tmp/home TROVDISPLAY=headless
  "$EXEC/framedemo" --close "$title"
) >/dev/null 2>&1 || fail "framedemo --close"
for _ in $(seq 100); do kill -0 "$frame" 2>/dev/null || break; sleep 0.1; done
kill -0 "$frame" 2>/dev/null && fail "framedemo endet nicht"
frame=
left=$(ls -A "$temp")
[ -z "$left" ] || fail "TEMP nach dem Ende nicht leer: $left"
echo "Arbeitspfad der Demo in Ordnung"
