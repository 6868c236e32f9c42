#!/bin/bash
# Side-by-side timing of the shell trovsh against tcsh: each pair
# NAME.trovsh / NAME.tcsh does the same work; both run in one fresh folder,
# their outputs must agree, and the ratio trovsh/tcsh is printed.
# Usage: bench/shell/run.sh [build folder]   (default: build)
# Not a test: the numbers depend on the machine.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
trovsh=$(cd "$build" && pwd)/bin/trovsh
tcsh=$(command -v tcsh) || { echo "tcsh is missing: apt-get install tcsh"; exit 1; }
[ -x "$trovsh" ] || { echo "no $trovsh: build the target trovsh first"; exit 1; }

work=$(mktemp -d /tmp/trovsh-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The data: 5,000 files a0000..a4999 (zero-padded, lower case, so both
# shells sort them alike), 10 MB of lines for sort, the word list d0.x ..
# d99.x for the nested loops.
for i in $(seq -f %04g 0 4999); do : > "a$i"; done
awk 'BEGIN { srand(7); while (n < 10485760) { l = sprintf("%08d %s", int(rand() * 99999999), "line of text for the sort benchmark"); print l; n += length(l) + 1 } }' > big.txt
list=$(seq -f 'd%g.x' 0 99 | tr '\n' ' ')

export LC_ALL=C
printf '%-8s %10s %10s %8s\n' script trovsh_s tcsh_s ratio
for t in count nested files starts sort; do
    sed "s/@LIST@/$list/g" "$here/$t.trovsh" > "$t.trovsh.sh"
    sed "s/@LIST@/$list/g" "$here/$t.tcsh" > "$t.tcsh.csh"
    s=$(date +%s%N)
    env -i PATH=/usr/bin:/bin LC_ALL=C HOME="$work" TROVDRIVES="C:=$work" "$trovsh" "$t.trovsh.sh" > out.trovsh 2> err.trovsh
    a=$(( $(date +%s%N) - s ))
    # A file a script leaves is checked too, outside the timing.
    if [ -f sorted.txt ]; then md5sum < sorted.txt >> out.trovsh; rm -f sorted.txt; fi
    s=$(date +%s%N)
    env -i PATH=/usr/bin:/bin LC_ALL=C HOME="$work" "$tcsh" -f "$t.tcsh.csh" > out.tcsh 2> err.tcsh
    b=$(( $(date +%s%N) - s ))
    if [ -f sorted.txt ]; then md5sum < sorted.txt >> out.tcsh; rm -f sorted.txt; fi
    if ! cmp -s out.trovsh out.tcsh; then
        echo "$t: outputs differ"; diff out.trovsh out.tcsh | head -5; cat err.trovsh | head -5
        continue
    fi
    awk -v t="$t" -v a=$a -v b=$b \
        'BEGIN { printf "%-8s %10.3f %10.3f %8.2f\n", t, a / 1e9, b / 1e9, a / b }'
done
