#!/usr/bin/env bash
# Configures and builds Fenestrix into build/ (or $FENESTRIX_BUILD_DIR). FENESTRIX_BUILD_TYPE
# chooses the build type (RelWithDebInfo); FENESTRIX_SANITIZE=1 adds AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENESTRIX_BUILD_DIR:-$root/build}
args=(-DCMAKE_BUILD_TYPE="${FENESTRIX_BUILD_TYPE:-RelWithDebInfo}")
if [ "${FENESTRIX_SANITIZE:-0}" = 1 ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  args+=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags"
         -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
         -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
fi
cmake -S "$root" -B "$build" "${args[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
