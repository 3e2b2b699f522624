#!/usr/bin/env bash
# Installs the Debian packages Jingler needs (only those missing), then
# configures and builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

JINGLER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JINGLER_BUILD="${JINGLER_BUILD:-$JINGLER_ROOT/build}"

packages=(
  cmake g++ make pkg-config
  qt6-base-dev libsdl2-dev libsndfile1-dev libsoxr-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils libxtst-dev pulseaudio pulseaudio-utils sox fonts-dejavu-core fonts-liberation
  libxcb1-dev qt6-wayland libpulse-dev nlohmann-json3-dev liblo-dev liblo-tools
  openbox fluxbox imagemagick wmctrl xdg-utils shared-mime-info
  desktop-file-utils appstream dpkg-dev file lintian
)

# install_missing: the shared shell library's apt install.
source "$JINGLER_ROOT/tests/support/harness.sh"
install_missing "${packages[@]}"

jobs="$(nproc 2>/dev/null || echo 2)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$JINGLER_ROOT" -B "$JINGLER_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$JINGLER_BUILD" -j "$jobs"
