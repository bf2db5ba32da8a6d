#!/bin/sh
# Renders the raster pictures of resources/ from their SVG sources (splash, report logo,
# application icon, menu gutter). Run after changing a drawing in resources/art or brand.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
ninja -C "$build" kavreno-render-art
QT_QPA_PLATFORM=offscreen "$build/src/ui/kavreno-render-art" "$root/resources"
