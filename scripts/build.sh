#!/usr/bin/env bash
# Configures and builds the whole tree into ${TROV_BUILD_DIR:-build}.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TROV_BUILD_DIR:-$top/build}
gen=()
command -v ninja >/dev/null && [ ! -f "$build/Makefile" ] && gen=(-G Ninja)
cmake -S "$top" -B "$build" "${gen[@]}" ${TROV_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
