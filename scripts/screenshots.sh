#!/bin/sh
# Renders the window's screens to build/screens/ under a virtual X display, for review by
# eye (the PNG files are not committed). Needs xvfb and xauth: installs them when missing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$build/screens
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xauth >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y xvfb xauth
fi
ninja -C "$build" ui_gallery window_shots steps_shots
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# xvfb-run picks a free display and its own authority file, and stops the server after.
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/ui_gallery" "$out"
# The main window: a blank project, the slope example with a grid result, its 3-D page.
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/window/window_shots" "$out"
# Every step dialog over the main window on a small work area without a window manager,
# where the size rules show (sizes and places printed).
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x680x24" "$build/tests/ui/steps/steps_shots" "$out"
# The Loads page under each seismic standard, the Water page under each water type.
ninja -C "$build" beban_air_shots
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/steps/beban_air_shots" "$out"
# The template gallery (both kinds at their opening size) and the coordinate panel.
ninja -C "$build" gallery_shots
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/gallery/gallery_shots" "$out"
# The element editor of every kind and a sheet of the element illustrations.
ninja -C "$build" elemen_shots
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/steps/elemen_shots" "$out"
# The Analysis step by analysis type (and sliding blocks) and the Results step with a result.
ninja -C "$build" analysis_shots
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/steps/analysis_shots" "$out"
# The soil pages and the soil material editor (effective and total stress, SI and US).
ninja -C "$build" tanah_shots
HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/steps/tanah_shots" "$out"
