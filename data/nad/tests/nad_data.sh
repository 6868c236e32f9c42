#!/usr/bin/env bash
# The national annex files of the demo installation.
set -euo pipefail
make_demo=$1 bin=$2 data=$3 golden=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

"$make_demo" "$tmp/demo" "$bin" "$data" >/dev/null
nad=$tmp/demo/TROV/WIN/DATA/NAD
for f in Standard.NAD Deutschland.NAD BRAX-Tabs.def BRAX-Tabs.val Buttons.bmp EuroFlags.bmp; do
  [ -s "$nad/$f" ] || fail "DATA/NAD/$f fehlt"
done
cmp "$nad/Standard.NAD" "$golden" || fail "Standard.NAD weicht von der geprüften Datei ab"
# Both documents read and written again keep every byte.
for f in Standard Deutschland; do
  "$bin/nadtool" upgrade "$nad/$f.NAD" "$tmp/$f.NAD"
  cmp "$nad/$f.NAD" "$tmp/$f.NAD" || fail "$f.NAD bleibt beim Lesen und Schreiben nicht gleich"
done
grep -qx "national_code = 18" <<<"$("$bin/nadtool" dump "$nad/Deutschland.NAD")" || fail "Deutschland.NAD: Code"
grep -qx "table_source = 1" <<<"$("$bin/nadtool" dump "$nad/Deutschland.NAD")" || fail "Deutschland.NAD: Tabellenquelle"
# The tables of both documents come from the installation.
export DATA=$tmp/demo/TROV/WIN/DATA
grep -q "^Tabelle 8: Windprofil" <<<"$("$bin/nadtool" tables Deutschland)" || fail "Tabelle 8 fehlt für Deutschland"
grep -q "^Quelle = 1" <<<"$("$bin/nadtool" tables EC-Standardparameter)" || fail "Standardtabellen fehlen"
echo ok
