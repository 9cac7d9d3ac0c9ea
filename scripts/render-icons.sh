#!/usr/bin/env bash
# Renders the checked-in PNG icons from resources/linux/icons/kestrune.svg: the hicolor theme's 48,
# 128 and 256 pixels, and the 64-pixel window icon beside the program (resources/kestrune.png).
# Run it after changing the SVG; the build itself does not need rsvg-convert.
set -euo pipefail
cd "$(dirname "$0")/../resources/linux/icons"
for size in 48 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" kestrune.svg -o "$size/kestrune.png"
done
rsvg-convert -w 64 -h 64 kestrune.svg -o ../../kestrune.png
