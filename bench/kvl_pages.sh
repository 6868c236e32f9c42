#!/usr/bin/env bash
# Pages per second of kvlrender against Ghostscript on the same pages:
#   bench/kvl_pages.sh [build-folder] [pages] [drawing-pages]
# Text: a generator writes a listing of 200 pages (60 lines each, A4,
# margins 20/15/15/15 mm) once as a print list and once as PostScript in
# Nimbus Mono PS. Drawings: 50 pages, each one graphic block of 2,000 lines
# of mixed widths and dashes, 500 filled polygons, 200 arcs and 300 stroke
# texts in the installed Simplex family, with colour changes, written as
# graphic records and as PostScript (the texts as the glyph file's strokes,
# one procedure per character). All are rendered
# at 300 dpi into raw bitmaps that go to /dev/null (the drawings also in
# colour, against ppmraw). Needs ghostscript (benchmarks only) and the
# built fonts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pages=${2:-200}
drawings=${3:-50}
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

# ---- Drawings ---------------------------------------------------------------
# World units are centimetres (size code -1); on the sheet the block's
# origin lies at the left margin plus the inner margin, its top at the top
# margin. PostScript gets the same geometry in points.
simplex=$DATA/SIMPLEX.CHR
[ -r "$simplex" ] || { echo "$simplex fehlt (Strichschriften nicht gebaut)" >&2; exit 2; }
# The glyph block's int16 words after the 48-byte label and the word count.
od -An -v -t d2 -j 50 "$simplex" | tr -s ' ' '\n' | sed '/^$/d' > "$tmp/simplex.words"
awk -v pages="$drawings" -v kvl="$tmp/draw.KVL" -v ps="$tmp/draw.ps" -v words="$tmp/simplex.words" 'BEGIN {
  srand(34)
  nw = 0
  while ((getline w < words) > 0) W[nw++] = w + 0
  cm = 72 / 2.54; x0 = 56.7 + 0.05 * cm; top = 842 - 42.5 - 0.05 * cm; H = 25
  print "%!PS-Adobe-3.0" > ps
  print "%%BoundingBox: 0 0 595 842" > ps
  print "/X { " cm " mul " x0 " add } def /Y { " H " exch sub " cm " mul " top " exch sub } def" > ps
  # One procedure per character of the stroke font: its strokes in glyph
  # units from the pen on the baseline, then the pen moved on by its advance.
  n = W[0]; first = W[1]; cell = W[2]; xo = W[3]; yo = W[4]; widths = W[5]; starts = W[6]
  for (c = 32; c < 127; c++) {
    k = c - first
    printf "/C%d {", c > ps
    for (i = W[starts + k]; i < W[starts + k + 1]; i++) {
      v = W[i]; if (v < 0) v += 65536
      draw = int(v / 32768); gx = int(v / 256) % 128; gy = v % 256
      printf " %d %d %s", gx - xo, gy - yo, (draw ? "lineto" : "moveto") > ps
    }
    printf " %d 0 translate } def\n", W[widths + k] > ps
  }
  for (c = 32; c < 127; c++) ASCII = ASCII sprintf("%c", c)
  # Texts 30 base pixels high (2.54 mm), the pen a twelfth of that.
  th = 30; tk = th * 72 / 300 / cell; tw = int(th / 12) * 72 / 300
  for (p = 1; p <= pages; p++) {
    print "#SHOWGRAFIC\n0 0 0\n0 0 0\n-1\n0 17 0 " H > kvl
    print "<< /PageSize [595 842] >> setpagedevice 1 setlinejoin /M matrix currentmatrix def" > ps
    for (i = 0; i < 2000; i++) {
      if (i % 250 == 0) {
        r = int(rand() * 200); g = int(rand() * 200); b = int(rand() * 200)
        printf "50 %d %d %d\n", r, g, b > kvl
        printf "%.3f %.3f %.3f setrgbcolor\n", r / 255, g / 255, b / 255 > ps
      }
      w = (i % 3 == 0) ? 1 : (i % 3 == 1) ? 3 : 6
      dashed = (i % 4 == 3)
      printf "4 %d\n", w > kvl
      printf "%.3f setlinewidth\n", w * 72 / 300 > ps
      if (dashed) { print "38 2 0.3 0.15 0" > kvl; printf "[%.2f %.2f] 0 setdash\n", 0.3 * cm, 0.15 * cm > ps }
      xa = rand() * 17; ya = rand() * H; xb = xa + rand() * 4 - 2; yb = ya + rand() * 4 - 2
      printf "1 %.3f %.3f %.3f %.3f\n", xa, ya, xb, yb > kvl
      printf "%.3f X %.3f Y moveto %.3f X %.3f Y lineto stroke\n", xa, ya, xb, yb > ps
      if (dashed) { print "36 0" > kvl; print "[] 0 setdash" > ps }
    }
    for (i = 0; i < 500; i++) {
      n = 3 + int(rand() * 5); cx = rand() * 16 + 0.5; cy = rand() * (H - 1) + 0.5
      pat = 1 + int(rand() * 60)
      printf "20 %d\n18 %d", pat, n > kvl
      printf "%.3f setgray newpath", 0.2 + 0.6 * rand() > ps
      for (k = 0; k < n; k++) {
        a = 6.2831853 * k / n; rr = 0.2 + rand() * 0.5
        px = cx + rr * cos(a); py = cy + rr * sin(a)
        printf " %.3f %.3f", px, py > kvl
        printf " %.3f X %.3f Y %s", px, py, (k ? "lineto" : "moveto") > ps
      }
      print "" > kvl
      print " closepath fill 0 setgray" > ps
    }
    print "4 3" > kvl
    print "0.72 setlinewidth" > ps
    for (i = 0; i < 200; i++) {
      xa = rand() * 15 + 1; ya = rand() * (H - 2) + 1; L = 0.5 + rand() * 2; hb = (rand() - 0.5) * L
      if (hb > -0.05 && hb < 0.05) hb = 0.3
      printf "19 %.3f %.3f %.3f %.3f %.3f\n", xa, ya, xa + L, ya, hb > kvl
      R = L * L / (8 * hb) + hb / 2; ccx = xa + L / 2; ccy = ya + (R - hb)
      a1 = atan2(ya - ccy, xa - ccx) * 57.29578; a2 = atan2(ya - ccy, xa + L - ccx) * 57.29578
      printf "newpath %.3f X %.3f Y moveto %.3f X %.3f Y %.4f %.3f %.3f %s stroke\n", xa, ya, ccx, ccy, (R < 0 ? -R : R) * cm, a1, a2, (hb > 0 ? "arc" : "arcn") > ps
    }
    print "11 " th > kvl
    printf "%.3f setlinewidth 1 setlinecap\n", tw > ps
    for (i = 0; i < 300; i++) {
      xa = rand() * 14 + 0.5; ya = rand() * (H - 1) + 0.5
      t = sprintf("Pos. %d: M = %.1f kNm", i + 1, rand() * 500)
      printf "3 %.3f %.3f \256%s\257\n", xa, ya, t > kvl
      printf "newpath %.3f X %.3f Y translate %.6f dup scale", xa, ya, tk > ps
      for (j = 1; j <= length(t); j++) {
        ch = substr(t, j, 1)
        printf " C%d", index(ASCII, ch) + 31 > ps
      }
      print " M setmatrix stroke" > ps
    }
    print "0\n#NEWPAGE" > kvl
    print "showpage" > ps
  }
}'

run_pair() { # label, kvlrender options, gs device
  local a b c
  a=$(now)
  "$build/bin/kvlrender" "$tmp/draw.KVL" --dpi 300 $2 --out - > /dev/null
  b=$(now)
  gs -q -dNOPAUSE -dBATCH -dSAFER -r300 -sDEVICE=$3 -o - "$tmp/draw.ps" > /dev/null
  c=$(now)
  awk -v p="$drawings" -v a="$a" -v b="$b" -v c="$c" -v l="$1" 'BEGIN {
    k = p / (b - a); g = p / (c - b)
    printf "%s kvlrender:   %7.1f Seiten/s\n", l, k
    printf "%s Ghostscript: %7.1f Seiten/s\n", l, g
    printf "%s Verhältnis:  %7.2f\n", l, k / g
  }'
}
run_pair "Zeichnungen s/w  " "" pbmraw
run_pair "Zeichnungen Farbe" "--colour" ppmraw
