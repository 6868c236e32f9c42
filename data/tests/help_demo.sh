#!/usr/bin/env bash
# F1 in a demo program shows its help page, tried on a fresh demo
# installation as a new user would: framedemo (headless, an event script
# pressing F1) starts Hilfeleser on WINHELP/QVE_DEMO.qch below ZEDAZUR at
# the page of the key "Framedemo"; Hilfsblick -x closes it again. The
# comment sheet of viewarea_demo shows the page of "USER_COMMENT" the same way.
#   help_demo.sh <make_demo.sh> <bin-folder> <data-folder>
set -uo pipefail
make_demo=$1 bin=$2 data=$3
for p in framedemo Hilfeleser Hilfsblick qvereg; do
  [ -x "$bin/$p" ] || { echo "FEHLER: $bin/$p fehlt (erst bauen)" >&2; exit 1; }
done
[ -f "$data/WINHELP/QVE_DEMO.qch" ] || { echo "FEHLER: QVE_DEMO.qch fehlt (Ziel help_demo)" >&2; exit 1; }
tmp=$(mktemp -d)
viewer=
frame=
cleanup() {
  [ -n "$frame" ] && kill "$frame" 2>/dev/null
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FEHLER: $*" >&2
  for f in log out.txt; do echo "--- $f:" >&2; cat "$tmp/$f" >&2 2>/dev/null; done
  exit 1
}
. "$(dirname "$0")/../../tools/hilfeleser/tests/warten.sh"
wait_log() { log_has "$tmp/log" "$@"; }

"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null || fail "make_demo.sh"
qch=$tmp/demo/TROV/WIN/WINHELP/QVE_DEMO.qch

# a new user: own home, no caches, own runtime folder
mkdir -m 700 "$tmp/home" "$tmp/run"
title="QVE - Framedemo Hilfe $$"
printf '+300 key F1\nhold\n' > "$tmp/input.txt"
(
  unset DISPLAY WAYLAND_DISPLAY XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME TROVSCREENSHOT ZEDAZUR EXEC
  . "$tmp/demo/trov.env"
  export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
  export TROVDISPLAY=headless TROVMONITORS=1024x768+0+0 QT_QPA_PLATFORM=offscreen
  export TROVHELPLOG=$tmp/log TROVSCREENSHOT=$tmp/shot.png TROVINPUT=$tmp/input.txt
  exec "$EXEC/framedemo" --title "$title"
) >"$tmp/out.txt" 2>&1 &
frame=$!

want="zeige qthelp://de.trov.demo/demo/framedemo.htm#Framedemo"
wait_log "$want" 30 || fail "F1 zeigt die Seite Framedemo nicht"
grep -q "^key 315" "$tmp/out.txt" || fail "framedemo hat F1 nicht gesehen"
grep -q "nicht gefunden" "$tmp/out.txt" && fail "Hilfsblick meldet 'nicht gefunden'"
viewer=$(pgrep -f -- "$qch" | head -n 1)
[ -n "$viewer" ] || fail "kein Hilfeleser für $qch"
[ -f "$tmp/home/.cache/trov-GmbH/hilfeleser/hilfe.qhc" ] || fail "keine Hilfesammlung im Cache des Benutzers"

# the frame ends; the help window stays open on its own
(
  . "$tmp/demo/trov.env"
  export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run TROVDISPLAY=headless
  "$EXEC/framedemo" --close "$title"
) >/dev/null 2>&1 || fail "framedemo --close"
ended "$frame" || fail "framedemo endet nicht"
frame=
kill -0 "$viewer" 2>/dev/null || fail "Hilfeleser endet mit dem Rahmen"
rm -f "$tmp/shot.png" # whatever the frame left there

# Hilfsblick -x of the installation closes the help window
(
  . "$tmp/demo/trov.env"
  export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
  timeout 10 "$EXEC/Hilfsblick" -x
) || fail "Hilfsblick -x nicht 0"
wait_log "ende" 5 || fail "Hilfeleser schreibt kein ende"
ended "$viewer" || fail "Hilfeleser läuft nach Hilfsblick -x weiter"
viewer=
[ -s "$tmp/shot.png" ] || fail "kein Bild des Hilfefensters"
if command -v identify >/dev/null; then
  colours=$(identify -format '%k' "$tmp/shot.png") || fail "Bild nicht lesbar"
  [ "$colours" -gt 2 ] || fail "Bild hat nur $colours Farben"
fi
# The comment sheet of a tool program: its "Hilfe" button shows the page of
# the key USER_COMMENT, and the sheet goes on until ESC.
if [ -x "$bin/viewarea_demo" ]; then
  printf '+800 move 300 50\n+300 click left 638 133\n+3000 key Escape\n' > "$tmp/comment.txt"
  (
    unset DISPLAY WAYLAND_DISPLAY XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME TROVSCREENSHOT ZEDAZUR EXEC
    . "$tmp/demo/trov.env"
    export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
    export TROVDISPLAY=headless TROVMONITORS=1024x768+0+0 QT_QPA_PLATFORM=offscreen
    export TROVHELPLOG=$tmp/log2 TROVINPUT=$tmp/comment.txt
    timeout 60 "$EXEC/viewarea_demo" comment "$tmp/comment.kvl"
  ) >"$tmp/comment_out.txt" 2>&1 || fail "viewarea_demo comment: $(cat "$tmp/comment_out.txt")"
  viewer=$(pgrep -f -- "$qch" | head -n 1)
  log_has "$tmp/log2" "zeige qthelp://de.trov.demo/demo/anmerkung.htm#USER_COMMENT" 30 ||
    fail "Hilfe im Anmerkungsblatt zeigt die Seite USER_COMMENT nicht"
  grep -q 'Anmerkung "Vorbemerkung zur Statik|"' "$tmp/comment_out.txt" ||
    fail "das Anmerkungsblatt endet nicht mit ESC: $(cat "$tmp/comment_out.txt")"
  (
    . "$tmp/demo/trov.env"
    export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run
    timeout 10 "$EXEC/Hilfsblick" -x
  ) || fail "Hilfsblick -x nach dem Anmerkungsblatt nicht 0"
  log_has "$tmp/log2" "ende" 5 || fail "Hilfeleser des Anmerkungsblatts schreibt kein ende"
  [ -n "$viewer" ] && { ended "$viewer" || fail "Hilfeleser läuft nach Hilfsblick -x weiter"; }
  viewer=
fi
echo "Demo-Hilfe in Ordnung"
