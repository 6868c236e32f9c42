#!/usr/bin/env bash
# Pages per second of kvlrender against Ghostscript on the same pages:
#   bench/kvl_pages.sh [build-folder] [pages] [drawing-pages] [structure-pages]
# Text: a generator writes a listing of 200 pages (60 lines each, A4,
# margins 20/15/15/15 mm) once as a print list and once as PostScript in
# Nimbus Mono PS. Drawings: 50 pages, each one graphic block of 2,000 lines
# of mixed widths and dashes, 500 filled polygons, 200 arcs and 300 stroke
# texts in the installed Simplex family, with colour changes, written as
# graphic records and as PostScript (the texts as the glyph file's strokes,
# one procedure per character). All are rendered
# at 300 dpi into raw bitmaps that go to /dev/null (the drawings also in
# colour, against ppmraw). Structures: 20 pages, each a colour contour plot
# over a 150 x 150 node mesh (44,402 triangles of contour records; the
# PostScript gets the band polygons the generator cuts) with its legend,
# and a library macro placed 2,000 times turned and scaled (a procedure in
# PostScript), rendered in colour; and as many pages of a position plan of
# 500 hatched areas with framed numbers (PostScript: makepattern hatches).
# Each side runs three times per subject in turns and its fastest run
# counts (KVL_PAGES_ROUNDS=n for another number).
# Needs ghostscript (benchmarks only) and the built fonts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pages=${2:-200}
drawings=${3:-50}
structures=${4:-20}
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
# Runs of each side per subject, taken in turns; the fastest of each counts
# (a busy machine slows some runs, never speeds one up).
rounds=${KVL_PAGES_ROUNDS:-3}
# Times one subject both ways: label, list and PostScript (without their
# extensions), pages, kvlrender options, Ghostscript device.
run_pair() {
  local a b c k="" g="" i
  for ((i = 0; i < rounds; ++i)); do
    a=$(now)
    "$build/bin/kvlrender" "$2.KVL" --dpi 300 $4 --out - > /dev/null
    b=$(now)
    gs -q -dNOPAUSE -dBATCH -dSAFER -r300 -sDEVICE=$5 -o - "$2.ps" > /dev/null
    c=$(now)
    k=$(awk -v a="$a" -v b="$b" -v t="$k" 'BEGIN { d = b - a; print (t == "" || d < t) ? d : t }')
    g=$(awk -v b="$b" -v c="$c" -v t="$g" 'BEGIN { d = c - b; print (t == "" || d < t) ? d : t }')
  done
  awk -v p="$3" -v tk="$k" -v tg="$g" -v l="$1" 'BEGIN {
    k = p / tk; g = p / tg
    printf "%skvlrender:   %7.1f Seiten/s\n", l, k
    printf "%sGhostscript: %7.1f Seiten/s\n", l, g
    printf "%sVerhältnis:  %7.2f\n", l, k / g
  }'
}
run_pair "" "$tmp/list" "$pages" "" pbmraw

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

run_pair "Zeichnungen s/w   " "$tmp/draw" "$drawings" "" pbmraw
run_pair "Zeichnungen Farbe " "$tmp/draw" "$drawings" --colour ppmraw

# ---- Structures ---------------------------------------------------------------
# A 14 x 14 cm block (size code -1) with the contour legend beside it. The
# values (x, y) -> sin and cos waves run from -1 to 1 in ten levels; each
# band takes the colour of its class (the six default colours
# interpolated over eleven classes).
awk -v pages="$structures" -v kvl="$tmp/struct.KVL" -v ps="$tmp/struct.ps" -v lib="$tmp/macro.lib" 'BEGIN {
  cm = 72 / 2.54; x0 = 56.7 + 0.05 * cm; top = 842 - 42.5 - 0.05 * cm; H = 14; N = 150
  split("239 0 0 239 150 0 239 239 0 127 239 0 0 191 191 0 64 223", D, " ")
  nl = 10
  for (k = 1; k <= nl; k++) L[k] = -1 + (k - 1) * 2 / 9
  for (i = 0; i <= nl; i++) {
    t = i / nl * 5; a = int(t); if (a > 4) a = 4; w = t - a
    for (c = 0; c < 3; c++) {
      v = D[3 * a + c + 1] + (D[3 * (a + 1) + c + 1] - D[3 * a + c + 1]) * w
      C[i, c] = int(v) / 255
    }
  }
  print "#M\n0 0 -1 -1 1 1\n18 3 0 0.5 -0.2 0 0.2 0\n1 -0.5 0 0.5 0\n1 0 -0.5 0 0\n0" > lib
  print "%!PS-Adobe-3.0" > ps
  print "%%BoundingBox: 0 0 595 842" > ps
  print "/T { setrgbcolor newpath moveto lineto lineto closepath fill } def" > ps
  print "/Q { setrgbcolor newpath moveto lineto lineto lineto closepath fill } def" > ps
  print "/F { setrgbcolor newpath moveto lineto lineto lineto lineto closepath fill } def" > ps
  print "/M { newpath 0 0.5 moveto -0.2 0 lineto 0.2 0 lineto closepath fill newpath -0.5 0 moveto 0.5 0 lineto 0 -0.5 moveto 0 0 lineto stroke } def" > ps
  for (p = 1; p <= pages; p++) {
    print "#SETFLAGS\n0x800\n#LIBMACRO\n" lib "\n#SHOWGRAFIC\n0 0 0\n0 0 0\n-1\n0 14 0 " H "\n72 -1 1" > kvl
    print "<< /PageSize [595 842] >> setpagedevice" > ps
    s = H / (N - 1)
    for (i = 0; i < N; i++)
      for (j = 0; j < N; j++) {
        X[i, j] = i * s; Y[i, j] = j * s
        V[i, j] = sin(i * 0.07 + p * 0.1) * cos(j * 0.05) * 0.9 + 0.1 * sin((i + j) * 0.2)
      }
    for (i = 0; i < N - 1; i++)
      for (j = 0; j < N - 1; j++) {
        tri(i, j, i + 1, j, i + 1, j + 1)
        tri(i, j, i + 1, j + 1, i, j + 1)
      }
    print "0 0 0 setrgbcolor 0.24 setlinewidth" > ps
    for (m = 0; m < 2000; m++) {
      mx = 0.5 + (m % 50) * 0.27; my = 0.5 + int(m / 50) * 0.33; sc = 0.15 + (m % 7) * 0.02; an = (m * 37) % 360
      printf "35 %.3f %.3f %.3f %d M\n", mx, my, sc, an > kvl
      printf "gsave %.2f %.2f translate %d rotate %.3f dup scale %.4f setlinewidth M grestore\n", x0 + mx * cm, top - (H - my) * cm, an, sc * cm, 0.24 / (sc * cm) > ps
    }
    print "0\n#NEWPAGE" > kvl
    # The legend: eleven boxes right of the block.
    lx = x0 + 14 * cm + 100 * 72 / 300; ly = top
    for (i = 0; i <= nl; i++) {
      by = ly - (17 + 35 * i) * 72 / 300
      printf "newpath %.2f %.2f moveto 16.8 0 rlineto 0 -8.4 rlineto -16.8 0 rlineto closepath gsave %.3f %.3f %.3f setrgbcolor fill grestore 0 setgray stroke\n", lx, by, C[i, 0], C[i, 1], C[i, 2] > ps
    }
    print "showpage" > ps
  }
}
function px(x) { return x0 + x * cm }
function py(y) { return top - (H - y) * cm }
function cut(a, b, v, out) { # the point on edge a-b at value v into out[1..2]
  tt = (PV[b] == PV[a]) ? 0 : (v - PV[a]) / (PV[b] - PV[a])
  out[1] = PX[a] + (PX[b] - PX[a]) * tt; out[2] = PY[a] + (PY[b] - PY[a]) * tt
}
function emit(n, k,    q, line) {
  line = ""
  for (q = 1; q <= n; q++) line = line sprintf("%.2f %.2f ", px(BX[q]), py(BY[q]))
  printf "%s%.3f %.3f %.3f %s\n", line, C[k, 0], C[k, 1], C[k, 2], (n == 3 ? "T" : n == 4 ? "Q" : "F") > ps
}
function tri(i1, j1, i2, j2, i3, j3,    o, a, b, c, k, lv, m, at_low, mid_done, PL, PS, NL, NS, last) {
  printf "46 %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", X[i1, j1], Y[i1, j1], V[i1, j1], X[i2, j2], Y[i2, j2], V[i2, j2], X[i3, j3], Y[i3, j3], V[i3, j3] > kvl
  PX[1] = X[i1, j1]; PY[1] = Y[i1, j1]; PV[1] = V[i1, j1]
  PX[2] = X[i2, j2]; PY[2] = Y[i2, j2]; PV[2] = V[i2, j2]
  PX[3] = X[i3, j3]; PY[3] = Y[i3, j3]; PV[3] = V[i3, j3]
  a = 1; b = 2; c = 3
  if (PV[b] < PV[a]) { o = a; a = b; b = o }
  if (PV[c] < PV[b]) { o = b; b = c; c = o }
  if (PV[b] < PV[a]) { o = a; a = b; b = o }
  k = 0
  while (k < nl && L[k + 1] <= PV[a]) k++
  if (k == nl || PV[c] <= L[k + 1]) {
    BX[1] = PX[a]; BY[1] = PY[a]; BX[2] = PX[b]; BY[2] = PY[b]; BX[3] = PX[c]; BY[3] = PY[c]
    emit(3, k)
    return
  }
  PL[1] = PX[a]; PL[2] = PY[a]; at_low = 1; mid_done = 0
  for (lv = k; ; lv++) {
    last = (lv >= nl || PV[c] <= L[lv + 1])
    m = 0
    BX[++m] = PL[1]; BY[m] = PL[2]
    if (!at_low) { BX[++m] = PS[1]; BY[m] = PS[2] }
    if (!last) {
      cut(a, c, L[lv + 1], NL)
      if (L[lv + 1] < PV[b]) cut(a, b, L[lv + 1], NS); else cut(b, c, L[lv + 1], NS)
      if (!mid_done && L[lv + 1] >= PV[b]) { BX[++m] = PX[b]; BY[m] = PY[b]; mid_done = 1 }
      BX[++m] = NS[1]; BY[m] = NS[2]
      BX[++m] = NL[1]; BY[m] = NL[2]
    } else {
      if (!mid_done) { BX[++m] = PX[b]; BY[m] = PY[b] }
      BX[++m] = PX[c]; BY[m] = PY[c]
    }
    emit(m, lv)
    if (last) break
    PL[1] = NL[1]; PL[2] = NL[2]; PS[1] = NS[1]; PS[2] = NS[2]; at_low = 0
  }
}'

run_pair "Tragwerke Farbe " "$tmp/struct" "$structures" --colour ppmraw

# ---- Position plans -----------------------------------------------------------
# A 16 x 22 cm block (size code -1, inner margins of 50 pixels) with 500
# numbered areas in 20 columns and 25 rows, every fifth with an arc on its
# top side: the areas take the eleven hatch patterns in turn, get a
# two-pixel outline and a framed number. PostScript fills the same outlines
# with eleven hatch patterns (makepattern), strokes them and frames the
# numbers.
awk -v pages="$structures" -v kvl="$tmp/plan.KVL" -v ps="$tmp/plan.ps" 'BEGIN {
  cm = 72 / 2.54; m = 50 * 72 / 300; x0 = 56.7 + m; top = 842 - 42.5 - m; H = 22
  print "%!PS-Adobe-3.0" > ps
  print "%%BoundingBox: 0 0 595 842" > ps
  # Eleven uncoloured hatch tiles: angle and spacing (points).
  split("0 45 90 135 30 60 120 150 0 45 90", A, " ")
  split("2 2 2 2 3 3 3 3 4 4 4", S, " ")
  for (k = 1; k <= 11; k++)
    printf "/P%d << /PatternType 1 /PaintType 2 /TilingType 1 /BBox [-12 -12 12 12] /XStep 24 /YStep 24 /PaintProc { pop %s rotate 0.24 setlinewidth -17 %s 17 { dup -17 moveto 17 lineto } for stroke } >> matrix makepattern def\n", k - 1, A[k], S[k] > ps
  print "/Helvetica findfont 6 scalefont setfont" > ps
  print "/L { /t exch def /y exch def /x exch def t stringwidth pop /w exch def newpath x w 2 div sub 1 sub y 3 sub moveto w 2 add 0 rlineto 0 8 rlineto w 2 add neg 0 rlineto closepath gsave 1 setgray fill grestore 0.24 setlinewidth stroke x w 2 div sub y 1.5 sub moveto t show } def" > ps
  for (p = 1; p <= pages; p++) {
    print "#SHOWPOS\n0 0 0\n0 0 0\n-1\n0 16 0 " H > kvl
    print "<< /PageSize [595 842] >> setpagedevice" > ps
    for (a = 0; a < 500; a++) {
      c = a % 20; r = int(a / 20)
      xa = 0.1 + c * 0.8; ya = 0.1 + r * 0.88; xb = xa + 0.7; yb = ya + 0.78
      h = (a % 5 == 0) ? 0.15 : 0
      printf "4 %d 1 %.2f %.2f  %.2f %.2f 0  %.2f %.2f 0  %.2f %.2f %.2f  %.2f %.2f 0\n", a + 1, xa, ya, xb, ya, xb, yb, xa, yb, h, xa, ya > kvl
      path = sprintf("newpath %.2f %.2f moveto %.2f %.2f lineto %.2f %.2f lineto ", px(xa), py(ya), px(xb), py(ya), px(xb), py(yb))
      if (h > 0) {
        # The arc through both top corners with the height h above the chord.
        rr = h / 2 + 0.7 * 0.7 / (8 * h); cx = (xa + xb) / 2; cy = yb + h - rr
        a0 = atan2(yb - cy, xb - cx) * 57.29578; a1 = atan2(yb - cy, xa - cx) * 57.29578
        path = path sprintf("%.2f %.2f %.2f %.2f %.2f arc ", px(cx), py(cy), rr * cm, a0, a1)
      } else {
        path = path sprintf("%.2f %.2f lineto ", px(xa), py(yb))
      }
      printf "%s closepath gsave [/Pattern /DeviceGray] setcolorspace 0 P%d setcolor fill grestore 0.48 setlinewidth stroke\n", path, a % 11 > ps
      printf "%.2f %.2f (%d) L\n", px((xa + xb) / 2), py((ya + yb) / 2), a + 1 > ps
    }
    print "0\n0\n#NEWPAGE" > kvl
    print "showpage" > ps
  }
}
function px(x) { return x0 + x * cm }
function py(y) { return top - (H - y) * cm }'

run_pair "Lagepläne s/w    " "$tmp/plan" "$structures" "" pbmraw
