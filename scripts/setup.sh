#!/usr/bin/env bash
# Installs the Debian packages Jingler needs (only those missing), then
# configures (CMakePresets.json: plain; under CI=true the preset ci, the same
# build with every warning an error and no debug information) and builds into
# build/, or into $JINGLER_BUILD. Sourced by run.sh and test.sh.
set -euo pipefail

JINGLER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JINGLER_BUILD="${JINGLER_BUILD:-$JINGLER_ROOT/build}"

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev libsdl2-dev libsndfile1-dev libsoxr-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils libxtst-dev pulseaudio pulseaudio-utils sox fonts-dejavu-core fonts-liberation
  libxcb1-dev qt6-wayland libpulse-dev nlohmann-json3-dev liblo-dev liblo-tools
  openbox fluxbox imagemagick wmctrl xdg-utils shared-mime-info
  desktop-file-utils appstream dpkg-dev file lintian groff-base python3 clang-format
  clang libclang-rt-14-dev lld
)

# install_missing: the shared shell library's apt install.
source "$JINGLER_ROOT/scripts/lib/harness.sh"
install_missing "${packages[@]}"

source "$JINGLER_ROOT/scripts/configure.sh"
preset=plain
if [ "${CI:-}" = true ]; then preset=ci; fi
configure_preset "$preset" "$JINGLER_BUILD"
cmake --build "$JINGLER_BUILD" -j "$(nproc 2>/dev/null || echo 2)"
