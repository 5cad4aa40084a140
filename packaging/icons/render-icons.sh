#!/usr/bin/env bash
# Renders the scalable icon into the PNG sizes of the hicolor theme, beside it in
# hicolor/NxN/apps/. The PNGs are committed, so a build needs no SVG renderer; run this again
# after changing sealpost.svg (rsvg-convert comes with Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio sealpost.svg \
        --output "hicolor/${size}x${size}/apps/sealpost.png"
done
