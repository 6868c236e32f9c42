#!/bin/sh
# Runs the libFuzzer target of the action and verification readers for a
# set time.
#   trovextr/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
# Builds with clang into BUILD_DIR (default build-fuzz beside the sources),
# seeds the corpus with the group sections of the fixture and the demo's
# sample, and keeps the corpus and any crash files in BUILD_DIR/fuzz-groups.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${2:-$top/build-fuzz}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTROV_SANITIZE=ON -DTROV_BENCH=OFF \
      -DTROV_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_group_readers -j4

work="$build/fuzz-groups"
mkdir -p "$work/corpus" "$work/seeds"
for f in "$here/../tests/fixtures/beispiel.qxp" "$top/data/demo/DATA/BEISPIELE/TRAEGER.QXP"; do
  sed -n '/^#QXP_EINWNCHW/,/^#QXP_OBJECTS/p' "$f" | sed '1d;$d' > "$work/seeds/$(basename "$f").groups"
done
cd "$work"
# The load-group reader shows a message per broken text; keep the fuzzer's own report.
TROVDISPLAY=headless exec "$build/bin/fuzz_group_readers" -max_total_time="$seconds" -max_len=20000 \
     -timeout=20 -rss_limit_mb=4096 corpus seeds 2>/dev/null
