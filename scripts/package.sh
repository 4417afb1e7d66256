#!/usr/bin/env bash
# Builds the program, its tools and the board server (no tests, no benchmarks) and makes the Debian
# packages fenestrix_<version>_amd64.deb (workstations) and fenestrix-board_<version>_amd64.deb (the
# shop's server) in the project folder. Install them with
#   sudo apt-get install ./fenestrix_<version>_amd64.deb
#   sudo apt-get install ./fenestrix-board_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENESTRIX_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" fenestrix fenestrix-hashpw fenestrix-writeconfig fenestrix-board
command -v desktop-file-validate >/dev/null && desktop-file-validate "$root/packaging/fenestrix.desktop"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
for name in fenestrix fenestrix-board; do
  deb=$(ls -t "$build"/package/${name}_*.deb | head -n 1)
  cp "$deb" "$root/"
  echo "$root/$(basename "$deb")"
done
