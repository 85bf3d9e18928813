#!/bin/sh
# Renders the application icon's PNG sizes from packaging/icons/tessera.svg (needs rsvg-convert from librsvg2-bin).
# The PNGs are kept in the repository, so building and packaging do not need the renderer.
set -eu
cd "$(dirname "$0")/../packaging/icons"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" tessera.svg -o "tessera-$size.png"
done
