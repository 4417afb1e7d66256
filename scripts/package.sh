#!/usr/bin/env bash
# Builds the program and its tools (no tests, no benchmarks) and makes the Debian package
# fenestrix_<version>_amd64.deb in the project folder. Install it with
#   sudo apt-get install ./fenestrix_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENESTRIX_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" fenestrix fenestrix-hashpw fenestrix-writeconfig
command -v desktop-file-validate >/dev/null && desktop-file-validate "$root/packaging/fenestrix.desktop"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls -t "$build"/package/fenestrix_*.deb | head -n 1)
cp "$deb" "$root/"
echo "$root/$(basename "$deb")"
