#!/usr/bin/env bash
# nadtool on the command line: change lists, dumps, errors, migration and
# the standards table.
set -euo pipefail
tool=$1
# The built documents of DATA\NAD (optional).
nad_dir=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

# A change list: header, changes with their clause; the result differs from
# the standard document exactly there.
cat > "$tmp/ok.txt" <<'LIST'
# Beispiel
4 0 Testland
EC2.alpha_cc = 0.85   # 3.1.6(1)P
EC0.building_psi[8][0] = 0.5   # Tabelle A.1.1
LIST
"$tool" make "$tmp/ok.txt" "$tmp/ok.NAD"
"$tool" standard "$tmp/std.NAD"
"$tool" dump "$tmp/std.NAD" > "$tmp/std.txt"
"$tool" dump "$tmp/ok.NAD" > "$tmp/ok.dump"
diff "$tmp/std.txt" "$tmp/ok.dump" > "$tmp/diff.txt" || true
[ "$(grep -c '^>' "$tmp/diff.txt")" = 4 ] || { cat "$tmp/diff.txt"; fail "make ändert mehr oder weniger als verlangt"; }
grep -qx "> EC2.alpha_cc = 0.85" "$tmp/diff.txt" || fail "alpha_cc nicht geändert"
grep -qx "> name = Testland" "$tmp/diff.txt" || fail "Name nicht gesetzt"
grep -qx "> national_code = 4" "$tmp/diff.txt" || fail "Code nicht gesetzt"

# Errors: no clause, unknown field, no number, no header, not a NAD file.
expect_error() {
  local what=$1; shift
  if "$tool" "$@" > "$tmp/out" 2> "$tmp/err"; then fail "$what: kein Fehler"; fi
  [ -s "$tmp/err" ] || fail "$what: keine Meldung"
}
printf '4 0 X\nEC2.alpha_cc = 0.85\n' > "$tmp/bad1.txt"
expect_error "ohne Abschnitt" make "$tmp/bad1.txt" "$tmp/x.NAD"
grep -q "Zeile 2" "$tmp/err" || fail "Zeilennummer fehlt"
printf '4 0 X\nEC2.gibtsnicht = 1 # 1.1\n' > "$tmp/bad2.txt"
expect_error "unbekanntes Feld" make "$tmp/bad2.txt" "$tmp/x.NAD"
grep -q "unbekanntes Feld EC2.gibtsnicht" "$tmp/err" || fail "Meldung zum Feld"
printf '4 0 X\nEC2.alpha_cc = viel # 1.1\n' > "$tmp/bad3.txt"
expect_error "keine Zahl" make "$tmp/bad3.txt" "$tmp/x.NAD"
printf '# nur Kommentar\n' > "$tmp/bad4.txt"
expect_error "ohne Kopfzeile" make "$tmp/bad4.txt" "$tmp/x.NAD"
[ ! -e "$tmp/x.NAD" ] || fail "fehlerhafte Liste schrieb eine Datei"
expect_error "keine NAD-Datei" dump "$tmp/ok.txt"
expect_error "fehlende Datei" upgrade "$tmp/fehlt.NAD" "$tmp/y.NAD"
if "$tool" unsinn 2>/dev/null; then fail "falscher Aufruf gelingt"; fi

# An older version goes up to the current versions: EC6 of version 0.
sed 's/^#EC6$/#EC6/' "$tmp/std.NAD" | awk 'BEGIN{s=0} /^#EC6$/{print; getline; print " 0"; next} {print}' > "$tmp/old.NAD"
"$tool" upgrade "$tmp/old.NAD" "$tmp/new.NAD"
grep -qx "EC6.gamma_M\[0\] = 0" <<<"$("$tool" dump "$tmp/new.NAD")" || fail "EC6 Version 0 nicht gelesen"

# The old single file: two entries dumped and migrated.
mkdir -p "$tmp/dram"
{
  printf '#NAD 18 \xaeAlt eins\xaf\n'; sed -n '/^#EC2$/,/^#EC3$/p' "$tmp/std.NAD" | sed '1d;$d'
  printf '#NAD 3 \xaeAlt zwei\xaf\n'; sed -n '/^#EC2$/,/^#EC3$/p' "$tmp/std.NAD" | sed '1d;$d'
} > "$tmp/dram/NADs-EC2.DEF"
"$tool" dump "$tmp/dram/NADs-EC2.DEF" --old > "$tmp/old.txt"
grep -qx "\[Eintrag 2\]" "$tmp/old.txt" || fail "zweiter Eintrag fehlt"
grep -qx "name = Alt zwei" "$tmp/old.txt" || fail "Name des zweiten Eintrags"
DRAM=$tmp/dram "$tool" migrate
[ -f "$tmp/dram/NADS/1.NAD" ] && [ -f "$tmp/dram/NADS/2.NAD" ] || fail "migrate schrieb nicht 1.NAD und 2.NAD"
grep -qx "national_code = 3" <<<"$("$tool" dump "$tmp/dram/NADS/2.NAD")" || fail "Code des zweiten Dokuments"

[ "$("$tool" standard-name 4 --edition --short)" = "EC 2 (1.11)" ] || fail "standard-name 4"
[ "$("$tool" standard-name 4)" = "DIN EN 1992-1-1 (EC 2, Hochbau)" ] || fail "standard-name 4 lang"
[ -z "$("$tool" standard-name 30)" ] || fail "standard-name 30"

# The current document, the list and the applications with DATA, DRAM and
# EXEC as the programs have them.
if [ -n "$nad_dir" ]; then
  mkdir -p "$tmp/inst/DATA/NAD" "$tmp/inst/DRAM/NADS" "$tmp/inst/EXEC/BALKEN"
  cp "$nad_dir"/* "$tmp/inst/DATA/NAD/"
  export DATA=$tmp/inst/DATA DRAM=$tmp/inst/DRAM EXEC=$tmp/inst/EXEC
  # The rules get Germany as its file has it (the sections' switches follow
  # the document's table-source flag).
  "$tool" current EC2 > "$tmp/cur.txt"
  grep -qx "NAD = Deutschland" "$tmp/cur.txt" || fail "current: nicht Deutschland"
  "$tool" dump "$tmp/inst/DATA/NAD/Deutschland.NAD" | grep '^EC2\.' | grep -v na_switch > "$tmp/want.txt"
  grep '^EC2\.' "$tmp/cur.txt" | grep -v na_switch > "$tmp/got.txt"
  cmp -s "$tmp/want.txt" "$tmp/got.txt" || fail "current EC2 weicht von dump ab"
  "$tool" current EC1 > "$tmp/ec1.txt"
  grep -q "^Tabelle 1: " "$tmp/ec1.txt" || fail "current EC1 ohne Tabellen"
  expect_error "unbekannter Abschnitt" current EC4
  # Two user documents; 3.NAD is missing, so 4.NAD is not listed.
  "$tool" standard "$tmp/inst/DRAM/NADS/1.NAD"
  "$tool" standard "$tmp/inst/DRAM/NADS/2.NAD"
  "$tool" standard "$tmp/inst/DRAM/NADS/4.NAD"
  [ "$("$tool" list | grep -v '^Safeguard' | wc -l)" = 4 ] || fail "list: nicht vier Eintraege"
  [ "$(DRAM= "$tool" list | grep -v '^Safeguard' | wc -l)" = 2 ] || fail "list ohne DRAM"
  # Applications: a mask, rule strings and the current object's filter.
  printf '#NAME\n\256Balken\257\n#NADS -1\n1 0 0 1101 0 0 0 0 0 0\n#GROUP\n1 \256Holzbau\257 2\n' \
    > "$tmp/inst/EXEC/BALKEN/APP0201.DEF"
  printf 'Ablage\nBauteil\nB\nBALKEN\n201\n1\n1.0\nBA01\n' > "$tmp/inst/obj"
  TROVOBJ=$tmp/inst/obj "$tool" apps > "$tmp/apps.txt"
  grep -q "^201	BALKEN	Holzbau	9	1	EC0=1	EC3=1101$" "$tmp/apps.txt" || { cat "$tmp/apps.txt"; fail "apps: Zeile"; }
  grep -qx "Filter = 1" "$tmp/apps.txt" || fail "apps: Filter"
  grep -qx "Kapitel = 9" "$tmp/apps.txt" || fail "apps: Kapitel"
  EXEC= expect_error "ohne EXEC" apps
fi
echo ok
