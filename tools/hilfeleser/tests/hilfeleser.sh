#!/usr/bin/env bash
# Hilfeleser and Hilfsblick on the demo help set, headless, as a new user:
#   hilfeleser.sh <bin-folder> <QVE_DEMO.qch>
# pages and anchors, an unknown page, missing and broken files, the second
# start handing its page to the running viewer, Hilfsblick -x, the refreshed
# registration, and the per-user socket folder.
set -uo pipefail
bin=$1 qch=$2
# Without qhelpgenerator the build has no help set to show.
[ -f "$qch" ] || { echo "$qch fehlt (qhelpgenerator nicht installiert?)" >&2; exit 77; }
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; echo "--- Protokoll:" >&2; cat "$tmp/log" >&2 2>/dev/null; exit 1; }

mkdir -m 700 "$tmp/run" "$tmp/home"
export XDG_RUNTIME_DIR=$tmp/run XDG_CACHE_HOME=$tmp/cache HOME=$tmp/home
export QT_QPA_PLATFORM=offscreen TROVHELPLOG=$tmp/log TROVSCREENSHOT=$tmp/shot.png
unset DISPLAY WAYLAND_DISPLAY
ns=qthelp://de.trov.demo/demo

. "$(dirname "$0")/warten.sh"
wait_for() { log_has "$tmp/log" "$@"; }
gone() { ended "$@"; }
start() { "$bin/Hilfeleser" "$@" 2>>"$tmp/err" & pids+=($!); viewer=$!; }

# -- calls that show nothing
"$bin/Hilfeleser" 2>"$tmp/err"; [ $? -eq 2 ] || fail "ohne Argument nicht 2"
"$bin/Hilfeleser" "$tmp/fehlt.qch" 2>"$tmp/err"; rc=$?
[ $rc -ne 0 ] || fail "fehlende Datei gibt 0"
grep -q "nicht gefunden" "$tmp/err" || fail "keine Meldung für die fehlende Datei: $(cat "$tmp/err")"
echo "kein Hilfesatz" > "$tmp/kaputt.qch"
"$bin/Hilfeleser" "$tmp/kaputt.qch" 2>"$tmp/err"; rc=$?
[ $rc -ne 0 ] || fail "kaputte Datei gibt 0"
grep -q "keine lesbare Hilfedatei" "$tmp/err" || fail "keine Meldung für die kaputte Datei: $(cat "$tmp/err")"
grep -q '^zeige' "$tmp/log" 2>/dev/null && fail "Seite gezeigt trotz Fehler"
"$bin/Hilfsblick" -x || fail "Hilfsblick -x ohne Leser nicht 0"
"$bin/Hilfsblick" 2>"$tmp/err"; [ $? -eq 2 ] || fail "Hilfsblick ohne -x nicht 2"
"$bin/Hilfsblick" -y 2>/dev/null; [ $? -eq 2 ] || fail "Hilfsblick -y nicht 2"
grep -q "Aufruf: Hilfsblick -x" "$tmp/err" || fail "Hilfsblick ohne Aufruftext"

# -- an unknown page: the start page and a message
rm -f "$tmp/log"
start "$qch" "gibtsnicht.htm#x"
wait_for "zeige $ns/index.htm" || fail "Startseite nicht gezeigt"
grep -q "^meldung Seite „gibtsnicht.htm#x“" "$tmp/log" || fail "keine Meldung für die unbekannte Seite"
first=$viewer

# -- a second start hands its page over and ends at once
for page in "traeger.htm#Tr_ger_St_tze" "tasten.htm" "framedemo.htm#Framedemo"; do
  timeout 10 "$bin/Hilfeleser" "$qch" "$page" || fail "zweiter Start ($page) nicht 0"
  wait_for "zeige $ns/$page" 5 || fail "$page nicht weitergereicht"
  kill -0 "$first" 2>/dev/null || fail "erster Leser beendet"
done
[ "$(stat -c %a "$tmp/run/trov")" = 700 ] || fail "Socketordner nicht 0700"

# -- Hilfsblick -x closes it: "ende", the picture, the process gone
timeout 10 "$bin/Hilfsblick" -x || fail "Hilfsblick -x nicht 0"
wait_for "ende" 5 || fail "kein ende im Protokoll"
gone "$first" || fail "Leser läuft nach Hilfsblick -x weiter"
wait "$first"; [ $? -eq 0 ] || fail "Leser endet nicht mit 0"
[ -s "$tmp/shot.png" ] || fail "kein Bildschirmfoto"
if command -v identify >/dev/null; then
  colours=$(identify -format '%k' "$tmp/shot.png") || fail "Bild nicht lesbar"
  [ "$colours" -gt 2 ] || fail "Bild hat nur $colours Farben"
fi
ls "$tmp"/*.png* | grep -vqx "$tmp/shot.png" && fail "Zwischendatei des Bildes liegt noch da"

# -- a viewer that died leaves its socket: the next start takes it over
rm -f "$tmp/log"
start "$qch" "tasten.htm"
wait_for "zeige $ns/tasten.htm" || fail "tasten.htm nicht gezeigt"
kill -KILL "$viewer"; wait "$viewer" 2>/dev/null
[ -S "$tmp/run/trov/hilfeleser" ] || fail "kein Socket nach dem Absturz"
start "$qch" "traeger.htm"
wait_for "zeige $ns/traeger.htm" || fail "Start nach abgestürztem Leser zeigt nichts"
"$bin/Hilfsblick" -x; gone "$viewer" || fail "Leser nach Übernahme nicht beendet"

# -- two starting at once: one viewer shows both pages
rm -f "$tmp/log"
start "$qch" "tasten.htm"; v1=$viewer
start "$qch" "traeger.htm"; v2=$viewer
wait_for "zeige $ns/tasten.htm" || fail "gleichzeitiger Start: tasten.htm fehlt"
wait_for "zeige $ns/traeger.htm" || fail "gleichzeitiger Start: traeger.htm fehlt"
for ((i = 0; i < 200; i++)); do
  n=0; for p in $v1 $v2; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done
  [ $n -le 1 ] && break; sleep 0.05
done
[ $n -eq 1 ] || fail "gleichzeitiger Start: $n Leser laufen"
"$bin/Hilfsblick" -x; gone "$v1" && gone "$v2" || fail "Leser nach gleichzeitigem Start nicht beendet"

# -- the collection follows a help file that moved or changed
mkdir "$tmp/a" "$tmp/b"
cp "$qch" "$tmp/a/h.qch"
rm -f "$tmp/log"
start "$tmp/a/h.qch" "tasten.htm"
wait_for "zeige $ns/tasten.htm" || fail "a/h.qch nicht gezeigt"
"$bin/Hilfsblick" -x; gone "$viewer" || fail "Leser nicht beendet"
rm -r "$tmp/a"
cp "$qch" "$tmp/b/h.qch"
start "$tmp/b/h.qch" "framedemo.htm#Framedemo"
wait_for "zeige $ns/framedemo.htm#Framedemo" || fail "verschobene Hilfedatei nicht neu eingetragen"
"$bin/Hilfsblick" -x; gone "$viewer" || fail "Leser nicht beendet"
gen=$(command -v qhelpgenerator || echo /usr/lib/qt5/bin/qhelpgenerator)
if [ -x "$gen" ]; then
  # the same file name with new contents (same name space, another page)
  mkdir "$tmp/neu"
  printf '<html><body><h1>Neu</h1></body></html>\n' > "$tmp/neu/neu.htm"
  cat > "$tmp/neu/neu.qhp" <<'QHP'
<?xml version="1.0" encoding="UTF-8"?>
<QtHelpProject version="1.0">
  <namespace>de.trov.demo</namespace>
  <virtualFolder>demo</virtualFolder>
  <filterSection><files><file>neu.htm</file></files></filterSection>
</QtHelpProject>
QHP
  "$gen" "$tmp/neu/neu.qhp" -o "$tmp/neu/h.qch" >/dev/null 2>&1 || fail "qhelpgenerator"
  touch -d '2030-01-01' "$tmp/neu/h.qch"
  cp -p "$tmp/neu/h.qch" "$tmp/b/h.qch"
  start "$tmp/b/h.qch" "neu.htm"
  wait_for "zeige $ns/neu.htm" || fail "geänderte Hilfedatei nicht neu eingetragen"
  grep -q '^meldung' "$tmp/log" && fail "Meldung bei geänderter Hilfedatei"
  "$bin/Hilfsblick" -x; gone "$viewer" || fail "Leser nicht beendet"
fi

# -- the socket folder: a link or a folder of someone else is not trusted
rm -f "$tmp/log"
mkdir -m 700 "$tmp/run2" "$tmp/elsewhere"
ln -s "$tmp/elsewhere" "$tmp/run2/trov"
XDG_RUNTIME_DIR=$tmp/run2 "$bin/Hilfsblick" -x 2>"$tmp/err"; rc=$?
[ $rc -eq 1 ] || fail "Link als Socketordner angenommen ($rc)"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "im Linkziel geschrieben"
mkdir -m 755 "$tmp/run3" && mkdir -m 777 "$tmp/run3/trov"
XDG_RUNTIME_DIR=$tmp/run3 "$bin/Hilfsblick" -x 2>/dev/null; [ $? -eq 1 ] || fail "offener Socketordner angenommen"
chmod 700 "$tmp/run3/trov"
XDG_RUNTIME_DIR=$tmp/run3 "$bin/Hilfsblick" -x || fail "eigener Ordner abgelehnt"
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  chown nobody "$tmp/run3/trov"
  XDG_RUNTIME_DIR=$tmp/run3 "$bin/Hilfsblick" -x 2>/dev/null; [ $? -eq 1 ] || fail "fremder Socketordner angenommen"
fi
echo "Hilfeleser in Ordnung"
