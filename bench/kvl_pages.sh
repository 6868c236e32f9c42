#!/usr/bin/env bash
# Pages per second of kvlrender against Ghostscript on the same listing:
#   bench/kvl_pages.sh [build-folder] [pages]
# A generator writes a listing of 200 pages (60 lines each, A4, margins
# 20/15/15/15 mm) once as a print list and once as PostScript in Nimbus
# Mono PS; both are rendered at 300 dpi into raw bitmaps that go to
# /dev/null. Needs ghostscript (benchmarks only) and the built fonts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pages=${2:-200}
command -v gs >/dev/null || { echo "gs fehlt (Paket ghostscript)" >&2; exit 2; }
[ -x "$build/bin/kvlrender" ] || { echo "kvlrender fehlt in $build/bin" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

awk -v pages="$pages" -v kvl="$tmp/list.KVL" -v ps="$tmp/list.ps" 'BEGIN {
  lines = 60
  print "%!PS-Adobe-3.0" > ps
  print "%%BoundingBox: 0 0 595 842" > ps
  print "/F /NimbusMonoPS-Bold findfont 9 scalefont def" > ps
  for (p = 1; p <= pages; p++) {
    print "#SHOWTEXT" > kvl
    print "<< /PageSize [595 842] >> setpagedevice F setfont" > ps
    for (l = 1; l <= lines; l++) {
      n = (p - 1) * lines + l
      t = sprintf("Pos. %5d  Moment M = %8.2f kNm  Querkraft V = %7.2f kN  Nachweis erfuellt", n, n * 0.37, n * 0.11)
      print " " t > kvl
      # 20 mm left, 15 mm top, 12 pt per line.
      printf "56.7 %.1f moveto (%s) show\n", 842 - 42.5 - 12 * l, t > ps
    }
    print "#END_OF_TEXT" > kvl
    print "#NEWPAGE" > kvl
    print "showpage" > ps
  }
}'

now() { date +%s.%N; }
export DATA=${DATA:-$build/data/DATA}
t0=$(now)
"$build/bin/kvlrender" "$tmp/list.KVL" --dpi 300 --out - > /dev/null
t1=$(now)
gs -q -dNOPAUSE -dBATCH -dSAFER -r300 -sDEVICE=pbmraw -o - "$tmp/list.ps" > /dev/null
t2=$(now)
awk -v p="$pages" -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  k = p / (b - a); g = p / (c - b)
  printf "kvlrender:   %7.1f Seiten/s\n", k
  printf "Ghostscript: %7.1f Seiten/s\n", g
  printf "Verhältnis:  %7.2f\n", k / g
}'
