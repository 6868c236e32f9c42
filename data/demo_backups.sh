#!/bin/sh
# The demo's backup medium: backups of demo components written by the
# desk's backup writer (deskdata backup) on two scratch desks, so that the
# medium holds backups from two desks: from desk 1 ("Büro") the beam ABCD
# of ROOT and the purlin AAAA in "Neubau Lagerhalle", from desk 2
# ("Statik") the column "Stütze" of the demo project, kept there in ROOT.
# The clock and the file times are fixed, so that the medium is the same
# in every build.
#   demo_backups.sh DESKDATA DEMO_SOURCE OUT_FOLDER
set -eu
deskdata=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
out=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/demo-backups.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/USER.1/ROOT" "$work/USER.1/TMP" "$work/USER.2/ROOT" "$work/USER.2/TMP" "$work/DATA" "$work/MEDIUM"
cp -R "$src/PROJEKT/." "$work/USER.1/ROOT/"
# Desk 2 holds the column as its own component in ROOT (its index line
# from the project folder, its files).
LC_ALL=C awk '$9 == "AAAB"' "$src/PROJEKT/AAAA/#DESKTOP" > "$work/USER.2/ROOT/#DESKTOP"
cp "$src/PROJEKT/AAAA"/AAAB.* "$work/USER.2/ROOT/"
# Each component with its class's symbol, as the demo desk shows it.
cp "$src/EXEC/TRAEGER/DATA/TRAEGER.MSK" "$work/USER.1/ROOT/ABCD.MSK"
cp "$src/EXEC/TRAEGER/DATA/TRAEGER.MSK" "$work/USER.1/ROOT/AAAA/AAAA.MSK"
cp "$src/EXEC/STUETZE/DATA/STUETZE.MSK" "$work/USER.2/ROOT/AAAB.MSK"
cp "$src/DATA/ALIAS1.LST" "$src/DATA/VERSION" "$work/DATA/"
# File times travel in the backup: fixed as well.
find "$work/USER.1/ROOT" "$work/USER.2/ROOT" -type f -exec touch -t 202403040912 {} +
run() { # desk, then the arguments of deskdata backup after the medium
  desk=$1
  shift
  ( cd "$work" && env -i PATH=/usr/bin:/bin TROVREGISTRY="$work/reg" EXEC="$src/EXEC" DATA="$work/DATA" \
      NAME="$(printf 'B\201ro')" TROVCLOCK=1767200400 TZ=CET-1CEST,M3.5.0,M10.5.0/3 \
      "$deskdata" --pult "$work/$desk" backup "$work/MEDIUM" "$@" >/dev/null )
}
run USER.1 . ABCD DEF ERG
run USER.1 AAAA AAAA DEF ERG
run USER.2 . AAAB DEF ERG
# The header file's time is the time of the backup the index shows.
find "$work/MEDIUM" -type f -exec touch -t 202601011000 {} +
rm -rf "$out.part"
mkdir -p "$(dirname "$out")"
cp -Rp "$work/MEDIUM" "$out.part"
rm -rf "$out"
mv "$out.part" "$out"
