#!/usr/bin/env bash
# Installs the Debian packages the project needs:
#   setup.sh run    what building and running the window program need
#   setup.sh test   that, and what the tests add (the default)
# Safe to run again: packages already present are skipped, so a second run takes seconds.
set -euo pipefail

what=${1:-test}

run_packages=(
  # toolchain
  cmake ninja-build g++
  # the window, printing through the system's CUPS, Qt's own Japanese texts, the response chart
  qt6-base-dev qt6-base-dev-tools libgl-dev libcups2-dev qt6-translations-l10n qt6-charts-dev
  # the OpenGL files Qt Charts needs (qt6-charts-dev does not pull them in), and the X connection
  # through which the owned windows are marked for the window manager
  libqt6opengl6-dev libxcb1-dev
  # the command-line program
  nlohmann-json3-dev libcli11-dev
  # the diagrams and icons are drawn as SVG and turned into PNG at build time
  librsvg2-bin imagemagick
  # fonts standing in for the Windows faces
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
)
test_packages=(
  # compilers for the fuzzer and the sanitizers, test frameworks, benchmarks, style check
  # (locales: a decimal-comma locale for the number text tests)
  clang clang-format libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev locales
  # circuit simulation, launcher entry check
  ngspice desktop-file-utils
  # headless display, screenshots, start-up measurement
  xvfb xauth x11-utils libxdamage-dev
  # window-manager tests
  openbox xdotool wmctrl
  # printing through a CUPS server of the test's own into PDF, and PDF checks
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  # the Windows cross-build, run under Wine
  g++-mingw-w64-x86-64-posix wine64 wine
  # package checks
  appstream dpkg-dev file man-db
)

case $what in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: setup.sh [run|test]" >&2
    exit 2
    ;;
esac

# One query for all of them keeps a run with nothing to install to a fraction of a second.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
need_locale=
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  need_locale=yes
fi

if [ ${#missing[@]} -eq 0 ] && [ -z "$need_locale" ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these need installing: ${missing[*]}${need_locale:+ (and the de_DE.UTF-8 locale)}" >&2
    echo "setup: that needs root, and sudo is not installed." >&2
    echo "setup: run this script as root (su -c 'bash scripts/setup.sh $what'), or install sudo" >&2
    echo "setup: and give your user the right to use it, then run it again." >&2
    exit 1
  fi
  as_root=(sudo)
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number text must not follow the C library's locale; its tests switch to one whose decimal
# separator is a comma.
if [ -n "$need_locale" ]; then
  echo "setup: generating the de_DE.UTF-8 locale"
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
