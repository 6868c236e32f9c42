#!/usr/bin/env bash
# Lays out a demo installation:
#   make_demo.sh <folder> <bin-folder> [<data-folder>]
# <folder>/TROV          TROVTOP: TEMP, LOCATION.DEF, the desks
# <folder>/TROV/WIN      TROVWIN: EXEC (links to the built programs), DATA,
#                        WINHELP (compiled help; also ZEDAZUR)
# <folder>/TROV/NET      TROVNET: the network node directory
# <folder>/TROV/1        desk "1": HOME with DRAM, TEMP, ROOT (project folders), SPOOL, PDF
# <folder>/TROV/layout   company logos, the public header/footer layouts;
#                        TROV/DRUCKER.DEF the virtual printers
# <folder>/registry      the demo's own registry (TROVREGISTRY)
# <folder>/trov.env      variables for a shell: `. <folder>/trov.env`
# Running it again keeps what users left in the desk and refreshes the rest.
set -euo pipefail
[ $# -ge 2 ] || { echo "Aufruf: $0 <Ordner> <Programmordner> [<Datenordner>]" >&2; exit 2; }
mkdir -p "$1"
demo=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
gen=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

top=$demo/TROV
win=$top/WIN
net=$top/NET
desk=$top/1
mkdir -p "$top/TEMP" "$win/EXEC" "$win/DATA" "$net" \
         "$desk/DRAM" "$desk/TEMP" "$desk/ROOT" "$desk/SPOOL" "$demo/registry"

# EXEC holds links to every built program, so a rebuild needs no new layout.
find "$win/EXEC" -maxdepth 1 -type l -delete
for p in "$bin"/*; do
  [ -f "$p" ] && [ -x "$p" ] || continue
  ln -sf "$p" "$win/EXEC/$(basename "$p")"
done
# Data generated in the build (fonts, pictures) and authored data.
if [ -n "$gen" ] && [ -d "$gen/EXEC" ]; then cp -a "$gen/EXEC/." "$win/EXEC/"; fi
if [ -n "$gen" ] && [ -d "$gen/DATA" ]; then cp -a "$gen/DATA/." "$win/DATA/"; fi
# Compiled help (ZEDAZUR/WINHELP): QVE_DEMO.qch and its key map.
if [ -n "$gen" ] && [ -d "$gen/WINHELP" ]; then
  mkdir -p "$win/WINHELP"
  cp -a "$gen/WINHELP/." "$win/WINHELP/"
fi
if [ -d "$here/demo/EXEC" ]; then cp -a "$here/demo/EXEC/." "$win/EXEC/"; fi
if [ -d "$here/demo/DATA" ]; then cp -a "$here/demo/DATA/." "$win/DATA/"; fi
# Sample print lists for kvlrender and the print manager.
if [ -d "$here/kvl" ]; then mkdir -p "$win/DATA/KVL" && cp -a "$here/kvl/." "$win/DATA/KVL/"; fi

# Raumschau's demo job and the documents it names (relative: the job is
# started from its own folder).
mkdir -p "$win/DATA/raumschau"
cp "$here/raumschau/demo.jsjb" "$here/raumschau/probe.json" "$here/raumschau/anschluss.json" \
   "$here/raumschau/stahlrahmen.json" "$win/DATA/raumschau/"

# The start chain: the console stage and the viewer launcher under their
# installed names (the real viewer beside the launcher as _Raumschau_), the
# archiver the patch installer takes along, and the start script.
[ -x "$bin/qvekonsole" ] && ln -sf "$bin/qvekonsole" "$win/EXEC/_qvestrt"
if [ -x "$bin/qtstarter" ]; then
  [ -x "$bin/Raumschau" ] && ln -sf "$bin/Raumschau" "$win/EXEC/_Raumschau_"
  ln -sf "$bin/qtstarter" "$win/EXEC/Raumschau"
fi
sevenza=$(command -v 7za || true)
[ -n "$sevenza" ] && ln -sf "$sevenza" "$win/EXEC/7za"
cp "$here/qvestart.sh" "$win/EXEC/qvestart.sh"
# The viewer's program folder (plug-ins, libraries, Textures), which the
# sample program Raumprobe (data/demo/EXEC) names in its "#CWD" section.
mkdir -p "$win/EXEC/QTVIEW/Textures"
rm -f "$win/EXEC/Raumprobe/APP0001.DEF"

# The print manager: company logos, the virtual printers (TROVPRINTERS;
# unattended PDFs go to the desk's PDF folder) and desk 1's device list.
mkdir -p "$top/layout" "$desk/PDF"
if [ -n "$gen" ] && [ -d "$gen/layout" ]; then cp -a "$gen/layout/." "$top/layout/"; fi
printf '%s\n' "# Name | dpi | Breite mm | Hoehe mm | Rand mm | Warteschlange [| Schluessel=Wert]" \
  "Buerodrucker A4 | 600 | 210 | 297 | 4 | | standard=ja | ablage=$desk/PDF" \
  "Farbplotter A3 | 300 | 297 | 420 | 5 |" > "$top/DRUCKER.DEF"
# A device of the template that an older list lacks is appended under the
# next free number; the user's devices stay as they are.
add_missing_device() {
  LC_ALL=C grep -q "^  $1 " "$desk/DRAM/DEVICES.KVL" && return 0
  LC_ALL=C awk -v name="$1" '
    FNR == 1 { file++ }
    file == 1 && prev == "#DEVICE" { n = $0; sub(/^.*\257/, "", n); split(n, f, " "); if (f[1] + 0 > top) top = f[1] + 0 }
    file == 1 { prev = $0; next }
    prev == "#DEVICE" && index($0, name) { take = 1; sub(/\257  [0-9]+ /, "\257  " top + 1 " "); block[++k] = $0; prev = $0; next }
    take && $0 == "#DEVICE" { take = 0 }
    take { block[++k] = $0 }
    { prev = $0 }
    END {
      while (k > 0 && block[k] == "") k--
      if (k) { print ""; print ""; print "#DEVICE"; for (i = 1; i <= k; i++) print block[i] }
    }
  ' "$desk/DRAM/DEVICES.KVL" "$here/demo/DESK/DEVICES.KVL" > "$desk/DRAM/DEVICES.KVL.neu"
  cat "$desk/DRAM/DEVICES.KVL.neu" >> "$desk/DRAM/DEVICES.KVL"
  rm -f "$desk/DRAM/DEVICES.KVL.neu"
}
if [ ! -f "$desk/DRAM/DEVICES.KVL" ]; then
  cp "$here/demo/DESK/DEVICES.KVL" "$desk/DRAM/DEVICES.KVL"
else
  # Lists from before the English printer, the printer with the office's
  # header and footer layout and the Vorlix export existed.
  add_missing_device $'\xaeDrucker englisch\xaf'
  add_missing_device $'\xaeDrucker Layout\xaf'
  add_missing_device $'\xaeVorlix\xaf'
fi

# Header and footer layouts: the public index in the installation's layout
# folder with the office layout (its picture for 300 and 360 dpi), and the
# private index of desk 1 (HOME\Layout). The layout editor changes indexes
# and layouts: what is there stays.
mkdir -p "$top/layout/Buero" "$desk/Layout/Eigen"
for f in "$here/layouts/Buero/"*; do
  [ -f "$top/layout/Buero/$(basename "$f")" ] || cp "$f" "$top/layout/Buero/"
done
for f in "$here/layouts/Eigen/"*; do
  [ -f "$desk/Layout/Eigen/$(basename "$f")" ] || cp "$f" "$desk/Layout/Eigen/"
done
[ -f "$top/layout/HFIndex.def" ] ||
  printf '1 \256B\201rostandard\257 \256%s\257\n' "$top/layout/Buero" > "$top/layout/HFIndex.def"
[ -f "$desk/Layout/HFIndex.def" ] ||
  printf '1 \256Eigene Kopfzeile\257 \256%s\257\n' "$desk/Layout/Eigen" > "$desk/Layout/HFIndex.def"

# The demo component "ABCD" of the program TRAEGER: its current-object file
# as the desktop writes it (a program started on it names the file in
# TROVOBJ), its print list in the project folder, and desk 1's own
# translation table of TRAEGER's lists (the installed ones lie in
# EXEC/TRAEGER/LANG). What a user changed stays.
[ -f "$desk/DRAM/ABCD.OBJ" ] || cp "$here/demo/DESK/ABCD.OBJ" "$desk/DRAM/ABCD.OBJ"
[ -f "$desk/ROOT/ABCDKVL1" ] || cp "$here/kvl/demo.KVL" "$desk/ROOT/ABCDKVL1"
for t in "$here/demo/DESK/LANG/"*.trn; do
  [ -f "$desk/DRAM/$(basename "$t")" ] || cp "$t" "$desk/DRAM/"
done

# The desk register: one line per desk, "name=path".
[ -f "$top/LOCATION.DEF" ] || printf '1=%s\n' "$desk" > "$top/LOCATION.DEF"

export TROVREGISTRY=$demo/registry
reg="$bin/qvereg"
"$reg" mkkey 'SOFTWARE\trov-GmbH'
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVTOP "$top"
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVWIN "$win"
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVNET "$net"
# The text export's first file: the installation's default C:\Drucklisten.txt
# lies in the root folder, which users cannot write; a user's own choice
# stays.
"$reg" get 'SOFTWARE\trov-GmbH' KVLTextExportFile >/dev/null 2>&1 \
  || "$reg" set 'SOFTWARE\trov-GmbH' KVLTextExportFile "$desk/Drucklisten.txt"
# The same for the RTF and Vorlix exports (C:\Drucklisten.rtf, .vxq).
"$reg" get 'SOFTWARE\trov-GmbH' KVLRTFExportFile >/dev/null 2>&1 \
  || "$reg" set 'SOFTWARE\trov-GmbH' KVLRTFExportFile "$desk/Drucklisten.rtf"
"$reg" get 'SOFTWARE\trov-GmbH' KVLVorlixExportFile >/dev/null 2>&1 \
  || "$reg" set 'SOFTWARE\trov-GmbH' KVLVorlixExportFile "$desk/Drucklisten.vxq"

cat > "$demo/trov.env" <<ENV
# Demo installation: source this file in a POSIX shell.
export TROVREGISTRY='$demo/registry'
export TROVTOP='$top'
export TROVWIN='$win'
export TROVNET='$net'
export EXEC='$win/EXEC'
export DATA='$win/DATA'
export NAME='1'
export DRAM='$desk/DRAM'
export TEMP='$desk/TEMP'
export ROOT='$desk/ROOT'
export WORK='$desk/ROOT'
export TROVDRIVES='C:=/'
export TROVPRINTERS='$top/DRUCKER.DEF'
export ZEDAZUR='$win'
export PATH='$win/EXEC':"\$PATH"
# Programs run on the demo component ABCD of TRAEGER with
# export TROVOBJ='$desk/DRAM/ABCD.OBJ'
ENV
