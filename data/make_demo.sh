#!/usr/bin/env bash
# Lays out a demo installation:
#   make_demo.sh <folder> <bin-folder> [<data-folder>]
# <folder>/TROV          TROVTOP: TEMP, LOCATION.DEF (the desk register), the desks
# <folder>/TROV/WIN      TROVWIN and ZEDAZUR: EXEC (links to the built programs),
#                        DATA, WINHELP (compiled help), USER (the prototype desk)
# <folder>/TROV/NET      TROVNET: the network node directory
# <folder>/TROV/USER.1   desk "Büro": ROOT (project folders), TMP (scratch),
#                        RAM (working data, DRAWER.DEF), SPOOL, USER.id; PDF, Layout
# <folder>/TROV/USER.2   desk "Statik", laid out like a new desk
# <folder>/TROV/layout   company logos, the public header/footer layouts;
#                        TROV/DRUCKER.DEF the virtual printers
# <folder>/LOGOS         a logo medium: DESCRIPT, FIRMA1/FIRMA2 .300 .360 .180
# <folder>/registry      the demo's own registry (TROVREGISTRY)
# <folder>/trov.env      variables for a shell: `. <folder>/trov.env`
# Running it again keeps what users left in the desks and refreshes the rest.
# A demo laid out before the desks were USER.<n> folders keeps its desk
# "1" (TROV/1 with DRAM and TEMP): it becomes USER.1 with RAM and TMP.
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
proto=$win/USER
desk=$top/USER.1
desk2=$top/USER.2
old=$top/1
# The drive letter of the installation's top folder (trov.env's drive
# table): the register names the desks on it, so that the desk search
# finds them there and the access check can look for them on other drives.
drive=D

# The desk "1" of an earlier layout becomes USER.1, once: its files move
# along (DRAM is the desk's RAM, TEMP its TMP) and so do its register line,
# the path in its header/footer index and the export files the registry
# names in it (further below).
moved=
if [ -d "$old" ] && [ ! -L "$old" ] && [ ! -e "$desk" ]; then
  mv "$old" "$desk"
  if [ -d "$desk/DRAM" ] && [ ! -e "$desk/RAM" ]; then mv "$desk/DRAM" "$desk/RAM"; fi
  if [ -d "$desk/TEMP" ] && [ ! -e "$desk/TMP" ]; then mv "$desk/TEMP" "$desk/TMP"; fi
  moved=1
elif [ -d "$old" ] && [ ! -L "$old" ]; then
  echo "make_demo.sh: $old bleibt liegen, $desk gibt es schon" >&2
fi
# Replaces the text $from by $to (both from the environment, taken
# literally) in every line, without looking at what it put in.
replace_literal() {
  LC_ALL=C awk '{
    out = ""; rest = $0; from = ENVIRON["from"]; to = ENVIRON["to"]
    while ((i = index(rest, from)) > 0) { out = out substr(rest, 1, i - 1) to; rest = substr(rest, i + length(from)) }
    print out rest
  }' "$1" > "$1.neu" && mv "$1.neu" "$1"
}
if [ -n "$moved" ] && [ -f "$desk/Layout/HFIndex.def" ]; then
  from=$'\256'"$old/" to=$'\256'"$desk/" replace_literal "$desk/Layout/HFIndex.def"
  from=$'\256'"$old"$'\257' to=$'\256'"$desk"$'\257' replace_literal "$desk/Layout/HFIndex.def"
fi

mkdir -p "$top/TEMP" "$win/EXEC" "$win/DATA" "$net" "$demo/registry"

# The prototype desk (ZEDAZUR\USER), from which the desktop makes a new
# desk: the four folders, the drawer's prototype and the object counter.
mkdir -p "$proto/ROOT" "$proto/TMP" "$proto/RAM" "$proto/SPOOL"
cp "$here/demo/USER/RAM/DRAWER.DEF" "$proto/RAM/DRAWER.DEF"
[ -f "$proto/MAXOID.NUM" ] || printf '0\n' > "$proto/MAXOID.NUM"
# A new desk starts with an empty folder index (no objects on its top).
[ -e "$proto/ROOT/#DESKTOP" ] || : > "$proto/ROOT/#DESKTOP"
# The desks: what the prototype holds and a desk lacks is added; USER.id
# (#NAME, then #OWNER with first name, last name and remark, each between
# the bytes 0xAE and 0xAF in code page 850) is written when missing.
lay_out_desk() { # folder, name, first name, last name, remark (CP850)
  mkdir -p "$1/ROOT" "$1/TMP" "$1/RAM" "$1/SPOOL"
  [ -f "$1/RAM/DRAWER.DEF" ] || cp "$proto/RAM/DRAWER.DEF" "$1/RAM/DRAWER.DEF"
  [ -f "$1/MAXOID.NUM" ] || cp "$proto/MAXOID.NUM" "$1/MAXOID.NUM"
  [ -f "$1/USER.id" ] ||
    printf '#NAME\n\256%s\257\n#OWNER\n\256%s\257\n\256%s\257\n\256%s\257\n' "$2" "$3" "$4" "$5" > "$1/USER.id"
}
lay_out_desk "$desk" $'B\201ro' "Anna" "Muster" "Demo-Schreibtisch mit Bauteil ABCD"
lay_out_desk "$desk2" "Statik" "Bernd" "Beispiel" "leerer Demo-Schreibtisch"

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
# The desktop's notice about the operating system has been read here.
: > "$win/DATA/OSTEST"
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
# The window and print-list libraries lie beside the programs, as in an
# installation: the patch installer runs on private copies of them.
for l in libtrovwin.so libtrovgrft.so; do
  [ -f "$bin/../lib/$l" ] && ln -sf "$(cd "$bin/../lib" && pwd)/$l" "$win/EXEC/$l"
done
sevenza=$(command -v 7za || true)
[ -n "$sevenza" ] && ln -sf "$sevenza" "$win/EXEC/7za"
cp "$here/qvestart.sh" "$win/EXEC/qvestart.sh"
# The viewer's program folder (plug-ins, libraries, Textures), which the
# sample program Raumprobe (data/demo/EXEC) names in its "#CWD" section.
mkdir -p "$win/EXEC/QTVIEW/Textures"
# OpenCASCADE's texture images (Debian's occt-misc) there, for the
# brushed steel of the demo documents.
for img in /usr/share/opencascade/resources/Textures/*.rgb; do
  if [ -e "$img" ]; then ln -sf "$img" "$win/EXEC/QTVIEW/Textures/"; fi
done
rm -f "$win/EXEC/Raumprobe/APP0001.DEF"
# The version files the patch installer reads: the system's (the version
# of DATA/VERSION) and each sample program's, with the identification
# text, the program's release and build and the byte total of its folder.
# The program files were laid out afresh above, so their versions are too.
if [ -x "$bin/progid" ]; then
  sysver=$(sed -n '1s/^QVE - Version: *\([0-9.]*\).*/\1/p' "$win/DATA/VERSION")
  "$bin/progid" write "$win/EXEC/PROG.ID" "${sysver:-7.2}"
  for p in TRAEGER STUETZE AUFTAKT Raumprobe; do
    [ -d "$win/EXEC/$p" ] || continue
    name=R7-$(printf '%s' "$p" | tr '[:lower:]' '[:upper:]')
    "$bin/progid" program "$win/EXEC/$p" 'Muster Ingenieure GmbH QVE-DEMO-0001' "$name:3/2024-1a"
  done
fi

# The print manager: company logos, the virtual printers (TROVPRINTERS;
# unattended PDFs go to the desk's PDF folder) and the device list of desk
# "Büro" (USER.1).
mkdir -p "$top/layout" "$desk/PDF"
if [ -n "$gen" ] && [ -d "$gen/layout" ]; then cp -a "$gen/layout/." "$top/layout/"; fi
# A logo medium (the installations tool's "Firmenlogos installieren"):
# DESCRIPT and the logos FIRMA1 and FIRMA2 at 300, 360 and 180 dpi.
if [ -n "$gen" ] && [ -d "$gen/LOGOMEDIUM" ]; then
  mkdir -p "$demo/LOGOS"
  cp -a "$gen/LOGOMEDIUM/." "$demo/LOGOS/"
fi
printf '%s\n' "# Name | dpi | Breite mm | Hoehe mm | Rand mm | Warteschlange [| Schluessel=Wert]" \
  "Buerodrucker A4 | 600 | 210 | 297 | 4 | | standard=ja | ablage=$desk/PDF" \
  "Farbplotter A3 | 300 | 297 | 420 | 5 |" > "$top/DRUCKER.DEF"
# A device of the template that an older list lacks is appended under the
# next free number; the user's devices stay as they are.
add_missing_device() {
  LC_ALL=C grep -q "^  $1 " "$desk/RAM/DEVICES.KVL" && return 0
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
  ' "$desk/RAM/DEVICES.KVL" "$here/demo/DESK/DEVICES.KVL" > "$desk/RAM/DEVICES.KVL.neu"
  cat "$desk/RAM/DEVICES.KVL.neu" >> "$desk/RAM/DEVICES.KVL"
  rm -f "$desk/RAM/DEVICES.KVL.neu"
}
if [ ! -f "$desk/RAM/DEVICES.KVL" ]; then
  cp "$here/demo/DESK/DEVICES.KVL" "$desk/RAM/DEVICES.KVL"
else
  # Lists from before the English printer, the printer with the office's
  # header and footer layout and the Vorlix export existed.
  add_missing_device $'\xaeDrucker englisch\xaf'
  add_missing_device $'\xaeDrucker Layout\xaf'
  add_missing_device $'\xaeVorlix\xaf'
fi

# Header and footer layouts: the public index in the installation's layout
# folder with the office layout (its picture for 300 and 360 dpi), and the
# private index of desk "Büro" (HOME\Layout). The layout editor changes indexes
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
# TROVOBJ), its print list in the project folder, and desk "Büro"'s own
# translation table of TRAEGER's lists (the installed ones lie in
# EXEC/TRAEGER/LANG). What a user changed stays.
[ -f "$desk/RAM/ABCD.OBJ" ] || cp "$here/demo/DESK/ABCD.OBJ" "$desk/RAM/ABCD.OBJ"
[ -f "$desk/ROOT/ABCDKVL1" ] || cp "$here/kvl/demo.KVL" "$desk/ROOT/ABCDKVL1"
for t in "$here/demo/DESK/LANG/"*.trn; do
  [ -f "$desk/RAM/$(basename "$t")" ] || cp "$t" "$desk/RAM/"
done

# Desk "Büro"'s backup paths: one medium, the folder SICHERUNG on the
# installation's drive (TROV/SICHERUNG). A list the user changed stays.
mkdir -p "$top/SICHERUNG"
[ -f "$desk/RAM/SAVEMEDIA.DEF" ] ||
  printf '5 3 1 \256Sicherung Server\257 \256%s:\\SICHERUNG\257\n' "$drive" > "$desk/RAM/SAVEMEDIA.DEF"
# The medium's backups, written in the build by the desk's backup writer
# (demo_backups.sh): from desk "Büro" the beam ABCD and the purlin in
# "Neubau Lagerhalle", from desk "Statik" a column. A medium that holds
# backups already stays as it is.
if [ -n "$gen" ] && [ -f "$gen/SICHERUNG/1.1" ] &&
   [ -z "$(find "$top/SICHERUNG" -maxdepth 1 -type f -name '[0-9]*.[0-9]*' -print -quit)" ]; then
  cp -Rp "$gen/SICHERUNG/." "$top/SICHERUNG/"
fi

# The sample project tree of desk "Büro" (demo/PROJEKT): in ROOT the
# component ABCD of TRAEGER, the project folder "Neubau Lagerhalle" (AAAA,
# with the sub-folder "Anbau"), a notes object, a link to a folder on the
# installation's drive, a print-list link and the Auftakt tool; components
# of the classes 101 to 104 with titles, histories and the states 1 to 6;
# the roof truss of class 104 with files of the CAD category; and the
# details component DETL.
# Laid out only into a ROOT without folder index: a desk in use keeps its
# own projects. Each component gets its class's symbol as <name>.MSK, and
# the id counter covers the project's ids.
if [ ! -e "$desk/ROOT/#DESKTOP" ]; then
  cp -a "$here/demo/PROJEKT/." "$desk/ROOT/"
  cp "$here/kvl/demo.KVL" "$desk/ROOT/AAAD.kvl"
  symbol() { # class symbol below the program tree, component file (without .MSK)
    [ -f "$win/$1" ] && cp "$win/$1" "$desk/ROOT/$2.MSK"
    return 0
  }
  symbol 'DATA/#NOTES.MSK' AAAB
  symbol 'DATA/#LINK.MSK' AAAC
  symbol EXEC/TRAEGER/DATA/TRAEGER.MSK ABCD
  symbol EXEC/AUFTAKT/DATA/Auftakt.msk AAAE
  symbol EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAA
  symbol EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAB
  symbol EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAC
  symbol EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAE
  symbol EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAD/AAAA
  symbol EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAD/AAAB
  symbol EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAD/AAAD
  # The roof truss "Dachbinder" in "Anbau" (AAAA/AAAD/AAAD, object id 15)
  # has its work drawings in the desk's CAD folder, named by its id.
  mkdir -p "$desk/CAD"
  for c in "$here/demo/DESK/CAD/"*; do
    [ -f "$desk/CAD/$(basename "$c")" ] || cp -p "$c" "$desk/CAD/"
  done
  # The link to the external component "Dachträger extern" in "Anbau"
  # (AAAA/AAAD/AAAC, its archive laid out below) keeps the link symbol.
  [ -f "$win/DATA/XObject.msk" ] && cp "$win/DATA/XObject.msk" "$desk/ROOT/AAAA/AAAD/AAAC.msk"
  # The details component "Anschlüsse Halle" (DETL, class 89 of VSTAHL)
  # with two positions in its library DETL#LIB, made as details' new-position
  # dialog makes them: an end plate (20,1) and a base plate (20,3).
  symbol EXEC/VSTAHL/DATA/DETAILS.MSK DETL
  if [ -x "$bin/detailsinfo" ] && [ ! -e "$desk/ROOT/DETL#LIB" ]; then
    for pos in "1|Stirnplatte Riegel/St"$'\201'"tze|1" "2|Fu"$'\341'"platte St"$'\201'"tze links|3"; do
      IFS='|' read -r number name type <<< "$pos"
      (cd "$desk/ROOT" && TROVREGISTRY="$demo/registry" TROVCLOCK=1709630100 TROVDISPLAY=headless \
         EXEC="$win/EXEC" DATA="$win/DATA" "$bin/detailsinfo" add DETL "$number" "$name" 20 "$type") \
        > /dev/null 2>&1 || echo "make_demo: Position $number von DETL nicht angelegt" >&2
    done
  fi
  oid=$(LC_ALL=C awk 'NR == 1 && $1 ~ /^[0-9]+$/ { print $1 }' "$desk/MAXOID.NUM" 2>/dev/null)
  [ "${oid:-0}" -ge 16 ] || printf '16\n' > "$desk/MAXOID.NUM"
fi

# Two templates of the class 101 (TRAEGER) in desk "Büro"'s template store
# RAM/Templates/101, filed from the sample components ABCD and AAAA/AAAA
# as the desktop's "als Vorlage speichern" files them. A store with an
# index keeps its templates.
if [ -x "$bin/templatestore" ] && [ ! -e "$desk/RAM/Templates/101/index.101" ] &&
   [ -f "$desk/ROOT/ABCD.DEF" ] && [ -f "$desk/ROOT/AAAA/AAAA.DEF" ]; then
  TROVREGISTRY="$demo/registry" EXEC="$win/EXEC" DATA="$win/DATA" NAME=$'B\201ro' "$bin/templatestore" --pult "$desk" . ABCD \
    'Dachträger Einfeld' $'Einfeldträger für ein Satteldach,\nSpannweite 6,0 m, Schnee und Wind.' > /dev/null
  TROVREGISTRY="$demo/registry" EXEC="$win/EXEC" DATA="$win/DATA" NAME=$'B\201ro' "$bin/templatestore" --pult "$desk" AAAA AAAA \
    'Pfette Halle' $'Pfette der Lagerhalle als Durchlaufträger\nüber zwei Felder.' > /dev/null
fi

# The desk register: one line per desk, "name=path" in code page 850, the
# paths on the installation's drive. A desk it lacks is added; what else it
# lists stays.
def=$top/LOCATION.DEF
if [ -n "$moved" ] && [ -f "$def" ]; then
  # The line of the old desk "1" names USER.1 now; the old default name
  # becomes the demo's, a name of the user's own stays.
  old=$old new="$drive:\\USER.1" name=$'B\201ro' LC_ALL=C awk '
    { i = index($0, "=") }
    i > 1 {
      n = substr($0, 1, i - 1); p = substr($0, i + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", n); gsub(/^[ \t]+|[ \t]+$/, "", p); sub(/\/+$/, "", p)
      if (p == ENVIRON["old"]) { if (n == "1") n = ENVIRON["name"]; print n "=" ENVIRON["new"]; next }
    }
    { print }' "$def" > "$def.neu"
  mv "$def.neu" "$def"
fi
# Whether a line of the register names the desk folder (on the drive or as
# the folder itself, in any case).
listed() {
  [ -f "$def" ] && on_drive="$drive:\\$1" folder="$top/$1" LC_ALL=C awk '
    { i = index($0, "="); if (!i) next
      p = tolower(substr($0, i + 1)); gsub(/^[ \t]+|[ \t]+$/, "", p); sub(/[\/\\]+$/, "", p)
      if (p == tolower(ENVIRON["on_drive"]) || p == tolower(ENVIRON["folder"])) found = 1 }
    END { exit !found }' "$def"
}
if [ -s "$def" ] && [ -n "$(tail -c 1 "$def")" ]; then echo >> "$def"; fi
listed USER.1 || printf '%s=%s\n' $'B\201ro' "$drive:\\USER.1" >> "$def"
listed USER.2 || printf '%s=%s\n' Statik "$drive:\\USER.2" >> "$def"

export TROVREGISTRY=$demo/registry
reg="$bin/qvereg"
"$reg" mkkey 'SOFTWARE\trov-GmbH'
# Export files the registry names in the old desk "1" follow it.
if [ -n "$moved" ]; then
  for v in KVLTextExportFile KVLRTFExportFile KVLVorlixExportFile; do
    val=$("$reg" get 'SOFTWARE\trov-GmbH' "$v" 2>/dev/null) || continue
    case $val in
      "$old"/*) "$reg" set 'SOFTWARE\trov-GmbH' "$v" "$desk/${val#"$old"/}" ;;
    esac
  done
fi
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVTOP "$top"
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVWIN "$win"
"$reg" set 'SOFTWARE\trov-GmbH\INST' TROVNET "$net"
# The patch installer trusts the demo patch set's key (made in the build;
# its secret half stays there).
if [ -n "$gen" ] && [ -s "$gen/NACHZUG/key.pub" ]; then
  "$reg" set 'SOFTWARE\trov-GmbH\INST' NachzugKey "$(cat "$gen/NACHZUG/key.pub")"
fi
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

# The package service (annex editor, packages by mail): the installation's
# identification, its owner and the service's mailbox; a user's own values
# stay.
for kv in 'Kennung=QVE-DEMO-0001' 'Organisation=Muster Ingenieure GmbH' 'Adresse=paketdienst@example.org'; do
  "$reg" get 'SOFTWARE\trov-GmbH\Paketdienst' "${kv%%=*}" >/dev/null 2>&1 \
    || "$reg" set 'SOFTWARE\trov-GmbH\Paketdienst' "${kv%%=*}" "${kv#*=}"
done

cat > "$demo/trov.env" <<ENV
# Demo installation: source this file in a POSIX shell.
export TROVREGISTRY='$demo/registry'
export TROVTOP='$top'
export TROVWIN='$win'
export TROVNET='$net'
export EXEC='$win/EXEC'
export DATA='$win/DATA'
# The desk variables as the desktop gives them to the programs it starts
# on desk "Büro": HOME is the desk (programs write into it, e.g. XQVE).
# The user's own home stays known for the X server's authority and the
# user's folders, as the system keeps it when the desktop sets HOME.
TROVUSERHOME=\${TROVUSERHOME:-\$HOME}; XAUTHORITY=\${XAUTHORITY:-\$HOME/.Xauthority}; export TROVUSERHOME XAUTHORITY
export NAME='Büro          '
export HOME='$desk'
export DRAM='$desk/RAM'
export TEMP='$desk/TMP'
export ROOT='$desk/ROOT'
export WORK='$desk/ROOT'
export NODE='$net'
export DRAW=OFF
export TROVDRIVES='C:=/;$drive:=$top'
export TROVPRINTERS='$top/DRUCKER.DEF'
export ZEDAZUR='$win'
export PATH='$win/EXEC':"\$PATH"
# Programs run on the demo component ABCD of TRAEGER with
# export TROVOBJ='$desk/RAM/ABCD.OBJ'
ENV

# The hardware file of this workstation, as the desktop names it in HARD:
# <n>.HWD in TROVTOP, n the node's number in NODES.DAT (the node being
# TROVNET; registered as the desktop registers it when it is not there
# yet; 0 without a network). Its printer section "PARSERHRD" puts
# "Drucker 1" on LPT1; a file that has the section keeps it, the file's
# other sections stay as they are.
node_no=0
if [ -n "$net" ]; then
  nodes=$top/NODES.DAT
  node_no=$(node="$net" LC_ALL=C awk '
    { sub(/\r$/, ""); if (!match($0, /^-?[0-9]+/)) next
      n = substr($0, 1, RLENGTH) + 0; name = substr($0, RLENGTH + 2)
      if (n > high) high = n; if (name == ENVIRON["node"] && !found) found = n }
    END { print found ? found : -(high + 1) }' "$nodes" 2>/dev/null || echo -1)
  if [ "$node_no" -lt 0 ]; then
    node_no=$(( -node_no ))
    if [ -s "$nodes" ] && [ -n "$(tail -c 1 "$nodes")" ]; then echo >> "$nodes"; fi
    printf '%d %s\n' "$node_no" "$net" >> "$nodes"
  fi
fi
hard=$top/$node_no.HWD
if ! LC_ALL=C grep -q '^PARSERHRD' "$hard" 2>/dev/null; then
  if [ -s "$hard" ] && [ -n "$(tail -c 1 "$hard")" ]; then echo >> "$hard"; fi
  {
    printf 'PARSERHRD\n'
    # The ports LPT1..LPT3, "kein", COM1..COM4: five numbers each.
    printf -- '-1 0 0 0 0\n-1 0 0 0 0\n-1 0 0 0 0\n-1 0 0 0 0\n'
    printf -- '-1 9600 1 8 1\n-1 9600 1 8 1\n-1 9600 1 8 1\n-1 9600 1 8 1\n'
    # The devices: two texts, their number and their port (0 LPT1, 3 none).
    printf '\256Drucker 1\257 \256\257 0 0\n'
    for d in 'Drucker 2' 'Drucker 3' 'Plotter 1' 'Plotter 2' 'Plotter 3' 'Tablett'; do
      printf '\256%s\257 \256\257 0 3\n' "$d"
    done
    printf '\256Display\257 \256\257 0 -1\n'
  } >> "$hard"
fi
grep -q '^export HARD=' "$demo/trov.env" || printf "export HARD='%s'\n" "$hard" >> "$demo/trov.env"

# An external component of TRAEGER for Werkgriff: the authored files of
# demo/XQVE with the class's symbol as AAAA.MSK, packed with 7za into
# EXTERN/Traeger.XQVE of the installation's top folder. An archive there
# (or one in use, ".~QVE") stays as the user left it.
ext=$top/EXTERN
if [ -n "$sevenza" ] && [ ! -e "$ext/Traeger.XQVE" ] && [ ! -e "$ext/Traeger.~QVE" ]; then
  mkdir -p "$ext"
  work=$(mktemp -d)
  cp "$here/demo/XQVE/"AAAA* "$work/"
  [ -f "$win/EXEC/TRAEGER/DATA/TRAEGER.MSK" ] && cp "$win/EXEC/TRAEGER/DATA/TRAEGER.MSK" "$work/AAAA.MSK"
  (cd "$work" && "$sevenza" a -t7z -bd -y -- "$ext/Traeger.XQVE" AAAA* > /dev/null)
  rm -rf "$work"
fi

# The demo component ABCD as an external component, packed in the build as
# the desktop packs it (tools/xqvemake): EXTERN/Dachtraeger.XQVE, which the
# link "Dachträger extern" in "Neubau Lagerhalle → Anbau" names as
# D:\EXTERN\Dachtraeger.XQVE. An archive there (or one in use) stays.
if [ -n "$gen" ] && [ -f "$gen/EXTERN/Dachtraeger.XQVE" ] && [ ! -e "$ext/Dachtraeger.XQVE" ] &&
   [ ! -e "$ext/Dachtraeger.~QVE" ]; then
  mkdir -p "$ext"
  cp "$gen/EXTERN/Dachtraeger.XQVE" "$ext/Dachtraeger.XQVE"
fi

# A project folder as a zip file to import ("Bauteildaten laden über" →
# zip): the sample project "Neubau Lagerhalle" (AAAA) with its symbols,
# packed as the desktop's export packs it, in AUSTAUSCH/Lagerhalle.zip. A
# zip there stays.
zipdir=$demo/AUSTAUSCH
if [ -x "$bin/xqvemake" ] && [ -n "$sevenza" ] && [ ! -e "$zipdir/Lagerhalle.zip" ]; then
  mkdir -p "$zipdir"
  stage=$(mktemp -d)
  cp -a "$here/demo/PROJEKT/AAAA" "$here/demo/PROJEKT/AAAA.QVE" "$stage/"
  while read -r from to; do
    if [ -f "$win/$from" ]; then cp "$win/$from" "$stage/$to"; fi
  done <<'SYMBOLS'
EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAA.MSK
EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAB.MSK
EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAC.MSK
EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAE.MSK
EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAD/AAAA.MSK
EXEC/STUETZE/DATA/STUETZE.MSK AAAA/AAAD/AAAB.MSK
EXEC/TRAEGER/DATA/TRAEGER.MSK AAAA/AAAD/AAAD.MSK
DATA/XObject.msk AAAA/AAAD/AAAC.msk
SYMBOLS
  PATH="$win/EXEC:$PATH" "$bin/xqvemake" zip "$stage" AAAA "$zipdir/Lagerhalle.zip" ||
    echo "make_demo.sh: $zipdir/Lagerhalle.zip nicht erstellt" >&2
  rm -rf "$stage"
fi
