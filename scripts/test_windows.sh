#!/usr/bin/env bash
# The engine and corvane-cli built for 64-bit Windows with MinGW-w64 and run under Wine:
#   scripts/test_windows.sh [LINUX_BUILD]      (default build/release)
#   1. the cross build in build/windows: the engine, corvane-cli.exe with its version resource
#      and the engine's GoogleTest programs (GoogleTest compiled from /usr/src/googletest);
#   2. every engine test program under Wine;
#   3. the argument-line table of corvane-cli against corvane-cli.exe: the runner is
#      LINUX_BUILD's test_cli (a POSIX program) starting the .exe under Wine, so the expectations,
#      JSON byte for byte, are the ones the Linux program meets.
# Wine runs in a prefix of its own in a temporary folder, with no display, every run bounded by a
# timeout; the prefix and its server are gone at the end.
#
# Left out under Windows, on principle:
#   - CommaLocale.* (test_eng_value): switches the C and C++ locales by POSIX names such as
#     de_DE.UTF-8; MinGW's C++ library has no named locales but "C", and Windows names its locales
#     differently, so the case cannot be set up there.
#   - test_ngspice: runs the build machine's circuit simulator, a Linux program (not built).
#   - test_cli as a Windows program: it runs its subject through a POSIX shell; it runs here as
#     the Linux runner of step 3 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build/release}
cross=build/windows

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ]; then
  echo "test_windows.sh: Wine is missing (apt-get install wine wine64)" >&2
  exit 1
fi
if [ ! -x "$linux_build/tests/test_cli" ]; then
  echo "test_windows.sh: $linux_build/tests/test_cli is missing; build $linux_build first" >&2
  exit 1
fi

echo "-- cross build (MinGW-w64, x86_64)"
nice cmake -S . -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCORVANE_WITH_QT=OFF -DCORVANE_WINE="$wine" >/dev/null
nice cmake --build "$cross" --parallel "$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install prompts; nothing needs a display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine turns the Linux arguments into Windows text through the locale's character set.
export LC_ALL=C.UTF-8
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
  timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- Wine prefix"
# One Wine server for the whole stage, kept until the clean-up. Left to itself it exits a few
# seconds after its last program, and a program starting in that moment fails with "wine client
# error: recvmsg: Connection reset by peer".
mkdir -p "$WINEPREFIX"
"$wineserver" -p
timeout 300 "$wine" wineboot --init >/dev/null 2>&1

echo "-- engine tests under Wine"
GTEST_FILTER='-CommaLocale.*' ctest --test-dir "$cross" --output-on-failure --no-tests=error -L core --timeout 300

echo "-- corvane-cli.exe against the argument-line table"
CORVANE_CLI="$PWD/$cross/cli/corvane-cli.exe" CORVANE_CLI_RUNNER="timeout 120 $wine" \
  "$linux_build/tests/test_cli" --gtest_brief=1
