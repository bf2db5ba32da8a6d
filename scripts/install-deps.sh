#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# apt-get skips what is already there. Needs root (or sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git
  libgmp-dev libgeos-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libqcustomplot-dev zlib1g-dev fonts-dejavu-core fonts-liberation
  clang libclang-rt-14-dev
  libexpat1-dev python3-ezdxf
  poppler-utils
  # Screenshots under a virtual display with a window manager that draws title bars.
  xvfb xauth openbox
  # The report's Word and Excel files are opened by a real office suite in the tests
  # (LibreOffice converts them to PDF); about 40 s to install, a few seconds to run.
  libreoffice-writer-nogui libreoffice-calc-nogui
  tmux locales
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm run the official MCP SDK client in the tests. A Node.js that is already
# there (from another source, with its own npm) is kept.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# A decimal-comma locale for the tests of locale-dependent number display.
if ! locale -a 2>/dev/null | grep -qx 'de_DE\.utf8'; then
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
