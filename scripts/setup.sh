#!/usr/bin/env bash
# Installs every Debian package OLBRIX needs to build, run, test and benchmark.
# Idempotent: a second run installs nothing new.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  ccache mold  # used when present: cached objects across builds, a faster linker
  qt6-base-dev qt6-svg-dev libgl-dev
  libsndfile1-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libplist-dev
  liblilv-dev libserd-dev lilv-utils lv2-dev
  libx11-dev  # plug-ins' own X11 editors
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  python3 ffmpeg sox
  clang libclang-rt-14-dev
  clang-format clang-tidy  # scripts/lint.sh
  xvfb xauth
  fonts-dejavu-core fonts-liberation2  # the widget tests render with these two families and no other
  qt6ct  # a desktop colour scheme that switches while the application runs (widget tests)
  libxdamage-dev  # bench/startup_probe watches the first paint
  dbus-daemon desktop-file-utils appstream
  pipewire pipewire-bin wireplumber libpipewire-0.3-dev
  libgtk2.0-dev  # the editor host program that shows plug-ins' Gtk 2 editors
  # LV2 effects the tests load, and the rest of what an audio user has installed: the catalogue is
  # measured against them all, and Calf's carry the Gtk 2 editors
  swh-lv2 x42-plugins lsp-plugins-lv2 calf-plugins zam-plugins dragonfly-reverb-lv2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
