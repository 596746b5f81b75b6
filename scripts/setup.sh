#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to run again: packages already present are skipped, so a second run takes seconds.
set -euo pipefail

packages=(
  # toolchain and test frameworks (locales: a decimal-comma locale for the number text tests)
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev locales
  # the window
  qt6-base-dev qt6-base-dev-tools libgl-dev librsvg2-bin desktop-file-utils
  # the response window's charts (qt6-charts-dev does not pull in the OpenGL files it needs)
  qt6-charts-dev libqt6opengl6-dev
  # fonts standing in for the Windows faces
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  # headless display, screenshots, printing, PDF checks, circuit simulation
  xvfb xauth x11-utils libxdamage-dev imagemagick cups cups-client cups-bsd printer-driver-cups-pdf
  libcups2-dev poppler-utils ngspice
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number text must not follow the C library's locale; its tests switch to one whose decimal
# separator is a comma.
if ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
