#!/usr/bin/env bash
# The demo installation is laid out completely, twice in a row without loss,
# and the registry answers its folders.
set -euo pipefail
make_demo=$1 bin=$2 data=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null
for d in TROV/TEMP TROV/WIN/EXEC TROV/WIN/DATA TROV/NET; do
  [ -d "$tmp/demo/$d" ] || fail "Ordner $d fehlt"
done
# The desks and the prototype desk as the desktop knows them: a folder
# USER.<n> with ROOT, TMP, RAM (with DRAWER.DEF) and SPOOL; the desks with
# their USER.id (code page 850).
top=$tmp/demo/TROV
for d in USER.1 USER.2 WIN/USER; do
  for sub in ROOT TMP RAM SPOOL; do [ -d "$top/$d/$sub" ] || fail "Ordner $d/$sub fehlt"; done
  [ -s "$top/$d/RAM/DRAWER.DEF" ] || fail "$d/RAM/DRAWER.DEF fehlt"
  [ -f "$top/$d/MAXOID.NUM" ] || fail "$d/MAXOID.NUM fehlt"
done
[ ! -e "$top/1" ] || fail "alter Schreibtisch TROV/1 angelegt"
[ "$(cat "$top/USER.1/USER.id")" = $'#NAME\n\256B\201ro\257\n#OWNER\n\256Anna\257\n\256Muster\257\n\256Demo-Schreibtisch mit Bauteil ABCD\257' ] \
  || fail "USER.1/USER.id falsch"
head -2 "$top/USER.2/USER.id" | LC_ALL=C grep -qx $'\256Statik\257' || fail "USER.2/USER.id falsch"
[ "$(cat "$top/LOCATION.DEF")" = $'B\201ro=D:\\USER.1\nStatik=D:\\USER.2' ] || fail "LOCATION.DEF falsch"
# The tool icons, and the mark that keeps the OS notice away.
for key in '#CLOCK' '#DRAWER1' '#CHAT'; do
  LC_ALL=C grep -q "^[0-9]* [0-9]* [0-9]* $key  "$'\256' "$top/WIN/DATA/COOKIES.DEF" || fail "COOKIES.DEF ohne $key"
done
# Each tool icon and prototype drawer entry has its symbol <key>.MSK in DATA
# (mask layers: a colour number and 256 hexadecimal words each).
keys=$(LC_ALL=C awk '{ print $4 }' "$top/WIN/DATA/COOKIES.DEF" "$top/WIN/USER/RAM/DRAWER.DEF")
[ -n "$keys" ] || fail "keine Werkzeugsymbole"
for key in $keys QUESTION; do
  msk=$top/WIN/DATA/$key.MSK
  [ -f "$msk" ] || fail "$key.MSK fehlt in DATA"
  [ "$(LC_ALL=C awk '{ for (i = 1; i <= NF; i++) n++ } END { print n % 257 }' "$msk")" = 0 ] \
    || fail "$key.MSK ist keine Folge von Masken"
done
[ -f "$top/WIN/DATA/OSTEST" ] || fail "DATA/OSTEST fehlt"
# The start screen's pictures (24 bits; the three start pictures 850 x 638,
# the cloud 151 x 63) and the mark above the tool column (94 x 67).
bmp_size() { od -An -tu4 -j18 -N8 "$1" | awk '{ print $1 "x" $2 }'; }
bmp_bits() { od -An -tu2 -j28 -N2 "$1" | awk '{ print $1 }'; }
for pic in Startup1:850x638 Startup2:850x638 Startup3:850x638 littlecloud:151x63 trov-logo:94x67; do
  f=$top/WIN/DATA/${pic%%:*}.bmp
  [ -f "$f" ] || fail "${pic%%:*}.bmp fehlt in DATA"
  [ "$(bmp_size "$f")" = "${pic#*:}" ] || fail "${pic%%:*}.bmp ist nicht ${pic#*:}"
  [ "$(bmp_bits "$f")" = 24 ] || fail "${pic%%:*}.bmp hat nicht 24 Bit"
done
# The storage panel's tab strip and watermark, the folder tree's symbols and
# toggles.
for pic in ClipTabs:223x170 Waste-Watermark:110x140 OrdRoot:36x20 OrdStd:18x14 OrdRot:18x14 OrdGelb:18x14 \
  OrdBlau:18x14 OrdGruen:18x14 OrdAuf:9x9 OrdZu:9x9; do
  f=$top/WIN/DATA/${pic%%:*}.bmp
  [ -f "$f" ] || fail "${pic%%:*}.bmp fehlt in DATA"
  [ "$(bmp_size "$f")" = "${pic#*:}" ] || fail "${pic%%:*}.bmp ist nicht ${pic#*:}"
done
# The backup paths' heading, source chooser, buttons and symbols; desk
# "Büro" names one backup medium, the folder TROV/SICHERUNG.
for pic in SaveMedia:255x40 SaveMedia0:199x196 SaveButs:136x238 Save-Symbols:330x495; do
  f=$top/WIN/DATA/${pic%%:*}.bmp
  [ -f "$f" ] || fail "${pic%%:*}.bmp fehlt in DATA"
  [ "$(bmp_size "$f")" = "${pic#*:}" ] || fail "${pic%%:*}.bmp ist nicht ${pic#*:}"
done
[ -d "$top/SICHERUNG" ] || fail "TROV/SICHERUNG fehlt"
LC_ALL=C grep -q $'^5 3 1 \256Sicherung Server\257 \256D:\\\\SICHERUNG\257$' "$top/USER.1/RAM/SAVEMEDIA.DEF" ||
  fail "SAVEMEDIA.DEF von Büro nennt TROV/SICHERUNG nicht"
# The medium holds the demo's backups from the desks 1 and 2, each a header
# file and its category files; the beam ABCD's backup names the component
# of desk "Büro" (its first history line), so that it can be restored.
for b in 1.1 7.1 8.2; do
  [ "$(head -c 8 "$top/SICHERUNG/$b" 2>/dev/null)" = QVE-V1.0 ] || fail "TROV/SICHERUNG ohne Sicherung $b"
  [ "$(head -c 1 "$top/SICHERUNG/DEF/$b" 2>/dev/null)" = U ] || fail "TROV/SICHERUNG ohne DEF/$b"
done
first=$(LC_ALL=C awk 'seen { sub(/\r$/, ""); print; exit } /^\376/ { seen = 1 }' "$top/SICHERUNG/1.1")
[ -n "$first" ] && [ "$first" = "$(head -1 "$top/USER.1/ROOT/ABCD.HIS")" ] ||
  fail "Sicherung 1.1 gehört nicht zu ABCD von Büro"
# The class choice: the catalogue with its display groups and one GROUPS
# and one CLASSES line, the links' symbols, the list sheet's picture, the
# lettering of the detail verifications and the family logo.
cat_file=$top/WIN/DATA/Probclass.def
[ -f "$cat_file" ] || fail "Probclass.def fehlt"
LC_ALL=C grep -q '^EGROUPS [1-9]' "$cat_file" || fail "Probclass.def ohne EGROUPS"
[ "$(LC_ALL=C grep -c '^GROUPS' "$cat_file")" = 1 ] || fail "Probclass.def ohne eine GROUPS-Zeile"
[ "$(LC_ALL=C grep -c '^CLASSES' "$cat_file")" = 1 ] || fail "Probclass.def ohne eine CLASSES-Zeile"
for f in XObject.msk PDFDoku.MSK PROBCLAS.RPC DetNchwSelectString.bmp R7Logo.bmp; do
  [ -s "$top/WIN/DATA/$f" ] || fail "$f fehlt in DATA"
done
[ "$(head -c 2 "$top/WIN/DATA/PDFDoku.MSK")" = BM ] || fail "PDFDoku.MSK ist kein Bild"
[ -L "$tmp/demo/TROV/WIN/EXEC/qvereg" ] || fail "EXEC enthält qvereg nicht"
# An installation holds the system's programs only: no benchmarks, no test helpers.
for p in "$tmp/demo/TROV/WIN/EXEC"/bench_* "$tmp/demo/TROV/WIN/EXEC"/spawn_child; do
  [ -e "$p" ] && fail "EXEC enthält $(basename "$p")"
done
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
grep -q '^  qvedesk$' "$exec_dir/qvestart.sh" || fail "qvestart.sh startet den Desktop nicht"
sed -n '/^#CWD/,/^$/p' "$exec_dir/Raumprobe/APP0110.DEF" | grep -qx 'Raumschau=QTVIEW' \
  || fail "APP0110.DEF ohne #CWD-Eintrag für Raumschau"
[ -d "$exec_dir/QTVIEW/Textures" ] || fail "Programmordner QTVIEW/Textures fehlt"

export TROVREGISTRY=$tmp/demo/registry
got=$("$bin/qvereg" get 'SOFTWARE\trov-GmbH\INST' TROVTOP)
[ "$got" = "$tmp/demo/TROV" ] || fail "TROVTOP = '$got'"
got=$("$bin/qvereg" get 'software\TROV-GMBH\inst' TROVNET)
[ "$got" = "$tmp/demo/TROV/NET" ] || fail "TROVNET = '$got'"

# The details component DETL of desk "Büro": in the folder index with class
# 89, its symbol, and two positions in its library, as details reads them.
LC_ALL=C grep -q $'^1 89 .* DETL \256Anschl\201sse Halle\257$' "$top/USER.1/ROOT/#DESKTOP" ||
  fail "#DESKTOP ohne Detailbauteil DETL"
[ -s "$top/USER.1/ROOT/DETL.MSK" ] || fail "DETL.MSK fehlt"
if [ -x "$bin/detailsinfo" ]; then
  positions=$(cd "$top/USER.1/ROOT" && TROVDISPLAY=headless TROVREGISTRY=$tmp/demo/registry EXEC=$top/WIN/EXEC \
    DATA=$top/WIN/DATA "$bin/detailsinfo" list DETL 2>/dev/null | LC_ALL=C grep -a '^part ')
  [ "$(printf '%s\n' "$positions" | LC_ALL=C grep -ac 'pair (20,[13])')" = 2 ] ||
    fail "DETL#LIB ohne die zwei Positionen: $positions"
fi

# A second run keeps what a user left in the desks and the register.
echo "Notiz" > "$top/USER.1/ROOT/notiz.txt"
printf '%s\n' '4 10 10 EIGEN  '$'\256''Eigenes|C:Druckhof'$'\257' > "$top/USER.2/RAM/DRAWER.DEF"
printf 'Archiv=C:\\ARCHIV\\USER.7\n' >> "$top/LOCATION.DEF"
"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null
[ -f "$top/USER.1/ROOT/notiz.txt" ] || fail "zweiter Lauf hat Schreibtischdaten gelöscht"
LC_ALL=C grep -q '^4 10 10 EIGEN ' "$top/USER.2/RAM/DRAWER.DEF" || fail "zweiter Lauf hat die Schublade ersetzt"
[ "$(cat "$top/LOCATION.DEF")" = $'B\201ro=D:\\USER.1\nStatik=D:\\USER.2\nArchiv=C:\\ARCHIV\\USER.7' ] \
  || fail "zweiter Lauf hat LOCATION.DEF verändert"
# The shell's desk is USER.1; drive D: holds the installation, so that the
# desk search finds the desks there.
( . "$tmp/demo/trov.env"
  [ "$EXEC" = "$top/WIN/EXEC" ] && [ "$DRAM" = "$top/USER.1/RAM" ] && [ "$TEMP" = "$top/USER.1/TMP" ] &&
    [ "$ROOT" = "$top/USER.1/ROOT" ] && [ "$NAME" = "Büro          " ] && [ "$ZEDAZUR" = "$top/WIN" ] &&
    [ "$TROVDRIVES" = "C:=/;D:=$top" ] ) || fail "trov.env falsch"
# The desk variables are those the desktop gives the programs it starts on
# desk "Büro" (HOME is the desk); the user's own home stays known.
( export HOME=/home/jemand; unset TROVUSERHOME XAUTHORITY NODE DRAW
  . "$tmp/demo/trov.env"
  [ "$HOME" = "$top/USER.1" ] && [ "$WORK" = "$top/USER.1/ROOT" ] && [ "$NODE" = "$top/NET" ] &&
    [ "$DRAW" = OFF ] && [ "$HARD" = "$top/1.HWD" ] && [ "$TROVUSERHOME" = /home/jemand ] &&
    [ "$XAUTHORITY" = /home/jemand/.Xauthority ] ) || fail "trov.env: Schreibtischvariablen nicht wie vom Desktop"

# A demo of the earlier layout: its desk "1" becomes USER.1 once, with its
# files, its register line, its header/footer index and the export files
# the registry names in it; a register line of the user's own stays.
old=$tmp/alt/TROV
mkdir -p "$old/1/DRAM" "$old/1/TEMP" "$old/1/ROOT" "$old/1/SPOOL" "$old/1/Layout/Eigen" "$tmp/alt/registry"
echo "Projekt" > "$old/1/ROOT/projekt.txt"
echo "Liste" > "$old/1/DRAM/DEVICES.KVL"
printf '1 \256Eigene Kopfzeile\257 \256%s\257\n' "$old/1/Layout/Eigen" > "$old/1/Layout/HFIndex.def"
printf '1=%s\nArchiv=C:\\ARCHIV\\USER.7\n' "$old/1" > "$old/LOCATION.DEF"
TROVREGISTRY=$tmp/alt/registry "$bin/qvereg" set 'SOFTWARE\trov-GmbH' KVLTextExportFile "$old/1/eigene.txt"
for run in 1 2; do
  "$make_demo" "$tmp/alt" "$bin" "$data" >/dev/null || fail "Lauf $run über die alte Demo"
  [ ! -e "$old/1" ] || fail "TROV/1 nicht umgezogen (Lauf $run)"
  [ "$(cat "$old/USER.1/ROOT/projekt.txt")" = Projekt ] || fail "Projektdatei verloren (Lauf $run)"
  [ "$(head -1 "$old/USER.1/RAM/DEVICES.KVL")" = Liste ] || fail "Geräteliste ersetzt (Lauf $run)"
  for sub in DRAM TEMP; do [ ! -e "$old/USER.1/$sub" ] || fail "USER.1/$sub nach Lauf $run"; done
  [ "$(cat "$old/LOCATION.DEF")" = $'B\201ro=D:\\USER.1\nArchiv=C:\\ARCHIV\\USER.7\nStatik=D:\\USER.2' ] \
    || fail "LOCATION.DEF nach Lauf $run: $(cat "$old/LOCATION.DEF")"
  [ "$(cat "$old/USER.1/Layout/HFIndex.def")" = "1 "$'\256'"Eigene Kopfzeile"$'\257 \256'"$old/USER.1/Layout/Eigen"$'\257' ] \
    || fail "HFIndex.def nach Lauf $run"
  got=$(TROVREGISTRY=$tmp/alt/registry "$bin/qvereg" get 'SOFTWARE\trov-GmbH' KVLTextExportFile)
  [ "$got" = "$old/USER.1/eigene.txt" ] || fail "KVLTextExportFile = '$got' nach Lauf $run"
done
# A name the user gave desk "1" stays with it.
rm -rf "$tmp/alt"
mkdir -p "$old/1/DRAM"
printf 'Eigenes=%s/\n' "$old/1" > "$old/LOCATION.DEF"
"$make_demo" "$tmp/alt" "$bin" "$data" >/dev/null || fail "Lauf über die umbenannte alte Demo"
[ "$(cat "$old/LOCATION.DEF")" = $'Eigenes=D:\\USER.1\nStatik=D:\\USER.2' ] || fail "eigener Name verloren"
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
