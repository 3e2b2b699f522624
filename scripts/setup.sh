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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

jobs="$(nproc 2>/dev/null || echo 2)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$JINGLER_ROOT" -B "$JINGLER_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$JINGLER_BUILD" -j "$jobs"
