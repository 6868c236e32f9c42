#!/usr/bin/env bash
# The demo installation is laid out completely, twice in a row without loss,
# and the registry answers its folders.
set -euo pipefail
make_demo=$1 bin=$2 data=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null
for d in TROV/TEMP TROV/WIN/EXEC TROV/WIN/DATA TROV/NET TROV/1/DRAM TROV/1/TEMP TROV/1/ROOT; do
  [ -d "$tmp/demo/$d" ] || fail "Ordner $d fehlt"
done
[ -L "$tmp/demo/TROV/WIN/EXEC/qvereg" ] || fail "EXEC enthält qvereg nicht"
# An installation holds the system's programs only: no benchmarks, no test helpers.
for p in "$tmp/demo/TROV/WIN/EXEC"/bench_* "$tmp/demo/TROV/WIN/EXEC"/spawn_child; do
  [ -e "$p" ] && fail "EXEC enthält $(basename "$p")"
done
grep -qx "1=$tmp/demo/TROV/1" "$tmp/demo/TROV/LOCATION.DEF" || fail "LOCATION.DEF falsch"
# The start chain: console stage and viewer launcher under their installed
# names, the archiver, the start script, and the sample program's "#CWD".
exec_dir=$tmp/demo/TROV/WIN/EXEC
if [ -x "$bin/qvekonsole" ]; then
  [ "$(readlink "$exec_dir/_qvestrt")" = "$bin/qvekonsole" ] || fail "_qvestrt ist nicht qvekonsole"
fi
if [ -x "$bin/qtstarter" ]; then
  [ "$(readlink "$exec_dir/Raumschau")" = "$bin/qtstarter" ] || fail "Raumschau ist nicht qtstarter"
  if [ -x "$bin/Raumschau" ]; then
    [ "$(readlink "$exec_dir/_Raumschau_")" = "$bin/Raumschau" ] || fail "_Raumschau_ ist nicht der Betrachter"
  else
    [ ! -e "$exec_dir/_Raumschau_" ] || fail "_Raumschau_ ohne Betrachter"
  fi
fi
if command -v 7za >/dev/null; then
  [ -x "$exec_dir/7za" ] || fail "EXEC enthält 7za nicht"
fi
cmp -s "$(dirname "$make_demo")/qvestart.sh" "$exec_dir/qvestart.sh" || fail "qvestart.sh fehlt in EXEC"
grep -q '^framedemo --title "QVE - Kalmwerk - trov GmbH"' "$exec_dir/qvestart.sh" || fail "qvestart.sh startet keinen Rahmen"
sed -n '/^#CWD/,/^$/p' "$exec_dir/Raumprobe/APP0110.DEF" | grep -qx 'Raumschau=QTVIEW' \
  || fail "APP0110.DEF ohne #CWD-Eintrag für Raumschau"
[ -d "$exec_dir/QTVIEW/Textures" ] || fail "Programmordner QTVIEW/Textures fehlt"

export TROVREGISTRY=$tmp/demo/registry
got=$("$bin/qvereg" get 'SOFTWARE\trov-GmbH\INST' TROVTOP)
[ "$got" = "$tmp/demo/TROV" ] || fail "TROVTOP = '$got'"
got=$("$bin/qvereg" get 'software\TROV-GMBH\inst' TROVNET)
[ "$got" = "$tmp/demo/TROV/NET" ] || fail "TROVNET = '$got'"

# A second run keeps what a user left in the desk.
echo "Notiz" > "$tmp/demo/TROV/1/ROOT/notiz.txt"
"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null
[ -f "$tmp/demo/TROV/1/ROOT/notiz.txt" ] || fail "zweiter Lauf hat Pultdaten gelöscht"
( . "$tmp/demo/trov.env"; [ "$EXEC" = "$tmp/demo/TROV/WIN/EXEC" ] ) || fail "trov.env falsch"
# Compiled help lies below ZEDAZUR, as the library looks for it.
if [ -d "$data/WINHELP" ]; then
  for f in QVE_DEMO.qch QVE_DEMO.HH; do
    [ -s "$tmp/demo/TROV/WIN/WINHELP/$f" ] || fail "WINHELP/$f fehlt"
  done
  ( . "$tmp/demo/trov.env"; [ "$ZEDAZUR" = "$tmp/demo/TROV/WIN" ] && [ -f "$ZEDAZUR/WINHELP/QVE_DEMO.qch" ] ) \
    || fail "ZEDAZUR falsch"
  grep -q '^#define Framedemo ' "$tmp/demo/TROV/WIN/WINHELP/QVE_DEMO.HH" || fail "QVE_DEMO.HH ohne Framedemo"
fi
echo "Demo-Installation in Ordnung"
