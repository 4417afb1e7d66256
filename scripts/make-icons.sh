#!/usr/bin/env bash
# Renders packaging/icons/fenestrix.svg into the PNG sizes of the hicolor icon theme
# (the PNGs are kept in the repository, so building needs no SVG renderer).
# Needs ImageMagick with its SVG delegate (librsvg2-bin).
set -euo pipefail
icons=$(cd "$(dirname "$0")/../packaging/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
  convert -background none -density 384 "$icons/fenestrix.svg" -resize "${size}x${size}" \
    -strip "PNG32:$icons/fenestrix-$size.png"
done
echo "icons written to $icons"
