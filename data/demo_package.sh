#!/bin/sh
# The demo's sample package: the beam ABCD of the demo project folder with
# its input data, packed by the desk's package writer (deskdata pack) on a
# scratch desk. The packing time is fixed and the source folder named as on
# the demo's drive, so that the file is the same in every build.
#   demo_package.sh DESKDATA DEMO_SOURCE OUT.ppd
set -eu
deskdata=$1 src=$2 out=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/demo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/USER.1/ROOT" "$work/USER.1/TMP" "$work/DATA"
for f in "$src/PROJEKT/#DESKTOP" "$src/PROJEKT"/ABCD.*; do cp "$f" "$work/USER.1/ROOT/"; done
cp "$src/DATA/ALIAS1.LST" "$src/DATA/VERSION" "$work/DATA/"
# File times travel in the package: fixed as well.
touch -t 202403040912 "$work/USER.1/ROOT"/ABCD.*
mkdir -p "$(dirname "$out")"
( cd "$work" && env -i PATH=/usr/bin:/bin TROVREGISTRY="$work/reg" EXEC="$src/EXEC" DATA="$work/DATA" \
    NAME="$(printf 'B\201ro')" TROVCLOCK=1767200400 TZ=CET-1CEST,M3.5.0,M10.5.0/3 \
    "$deskdata" --pult "$work/USER.1" pack . ABCD DEF "$work/out.ppd" >/dev/null )
# The folder line names the demo desk's folder, not the scratch desk.
LC_ALL=C sed '1,/^END#/s|^PTH=.*\r$|PTH=C:\\trov\\Buero\\ROOT\\ABCD*.*\r|' "$work/out.ppd" > "$out.part"
mv "$out.part" "$out"
