#!/bin/sh
# Runs the libFuzzer target of the document reader for a set time.
#   viewer3d/model/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
# Builds with clang into BUILD_DIR (default build-fuzz beside the sources),
# seeds the corpus with the test fixtures and a generated document, and
# keeps the corpus and any crash files in BUILD_DIR/fuzz-work.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=${2:-$top/build-fuzz}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTROV_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_document_reader raumschau-doc

work="$build/fuzz-work"
mkdir -p "$work/corpus" "$work/seeds"
cp "$here/../tests/golden/document.json" "$here/../tests/golden/document_source.json" "$work/seeds/"
"$build/bin/raumschau-doc" gen 40 "$work/seeds/generated.json"
cd "$work"
# The reader prints a line per syntax error; keep the fuzzer's own report.
exec "$build/bin/fuzz_document_reader" -max_total_time="$seconds" -max_len=200000 \
     -timeout=20 -rss_limit_mb=4096 corpus seeds >/dev/null
