#!/usr/bin/env bash
# Renders the hicolor PNG icons from the scalable icon, one per size, into
# png/SIZE.png. Run after changing io.github.jingler.Jingler.svg and commit
# the PNGs: the build does not need rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
mkdir -p png
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" io.github.jingler.Jingler.svg -o "png/$size.png"
done
