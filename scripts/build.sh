#!/usr/bin/env bash
# Configures and builds Fenestrix into build/ (or $FENESTRIX_BUILD_DIR).
#   build.sh [--bench] [TARGET...]
# With targets, builds only those (the demo builds the program and its tools); without, builds
# everything configured: the program, its tools and the tests, plus the benchmarks with --bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENESTRIX_BUILD_DIR:-$root/build}
bench=OFF
if [ "${1:-}" = "--bench" ]; then bench=ON; shift; fi
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# Only a full build says whether the benchmarks are wanted; a build of named targets keeps the choice.
[ $# -eq 0 ] && options+=(-DFENESTRIX_BUILD_BENCHMARKS=$bench)
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
