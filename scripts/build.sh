#!/usr/bin/env bash
# Configures and builds Fenestrix into build/ (or $FENESTRIX_BUILD_DIR).
#   build.sh [--bench] [TARGET...]
# With targets, builds only those (the demo builds the program and its tools); without, builds
# everything configured: the program, its tools and the tests, plus the benchmarks with --bench.
# FENESTRIX_BUILD_TYPE chooses the build type (RelWithDebInfo); FENESTRIX_SANITIZE=1 adds
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENESTRIX_BUILD_DIR:-$root/build}
bench=OFF
if [ "${1:-}" = "--bench" ]; then bench=ON; shift; fi
options=(-DCMAKE_BUILD_TYPE="${FENESTRIX_BUILD_TYPE:-RelWithDebInfo}")
# Only a full build says whether the benchmarks are wanted; a build of named targets keeps the choice.
[ $# -eq 0 ] && options+=(-DFENESTRIX_BUILD_BENCHMARKS=$bench)
if [ "${FENESTRIX_SANITIZE:-0}" = 1 ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  options+=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags"
            -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
            -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
fi
cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
