#!/usr/bin/env bash
# The Debian package, made with cpack from a built tree and checked without installing it:
#   scripts/test_package.sh [BUILD_DIR]        (default build/release)
# Its fields and dependencies (dpkg-deb --info), its files (dpkg -x into a temporary folder),
# and the extracted corvane-cli: its version and one design from the argument-line table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

fail() {
  echo "test_package.sh: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "$build is not a configured build folder"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$build" && nice cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[ "$(echo "$deb" | wc -l)" = 1 ] && [ -n "$deb" ] || fail "expected one .deb, found: $deb"
echo "-- $(basename "$deb")"

# Fields.
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = corvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
# Dependencies found by dpkg-shlibdeps in the two programs and the response window's module (the C
# and C++ runtimes, Qt, Qt Charts for the module) and CUPS, which the program looks up at run time.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
  libqt6charts6 libcups2; do
  [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
echo "$info" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Recommends\):/  \1:/p'

# Files.
dpkg -x "$deb" "$work/root"
expected=(
  usr/bin/corvane
  usr/bin/corvane-cli
  usr/lib/corvane/corvane_response.so
  usr/lib/corvane/libcorvane_calc.so
  usr/share/applications/io.github.corvane.Corvane.desktop
  usr/share/metainfo/io.github.corvane.Corvane.metainfo.xml
  usr/share/man/man1/corvane-cli.1.gz
  usr/share/icons/hicolor/scalable/apps/io.github.corvane.Corvane.svg
)
for size in 16 24 32 48 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/io.github.corvane.Corvane.png")
done
for file in "${expected[@]}"; do
  [ -s "$work/root/$file" ] || fail "missing from the package: /$file"
done
unexpected=$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort |
  grep -vxF -f <(printf '%s\n' "${expected[@]}") || true)
[ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
[ -x "$work/root/usr/bin/corvane" ] && [ -x "$work/root/usr/bin/corvane-cli" ] || fail "programs not executable"
gzip -t "$work/root/usr/share/man/man1/corvane-cli.1.gz" || fail "manual page is not gzip"
echo "  ${#expected[@]} files as expected"

# The extracted command-line program.
cli=$work/root/usr/bin/corvane-cli
[ "$("$cli" --version)" = "corvane-cli $version" ] || fail "--version: $("$cli" --version)"
# A table line: exit status|arguments|error stream|standard output.
line=$(grep -m1 '^0|design --type lpf --fo 1k --q 0.707 --json|' tests/cli/cli_cases.txt)
[ "$("$cli" design --type lpf --fo 1k --q 0.707 --json)" = "$(printf '%s' "$line" | cut -d'|' -f4-)" ] ||
  fail "the packaged corvane-cli designs differently from the table"
echo "  packaged corvane-cli: $("$cli" --version), design as in tests/cli/cli_cases.txt"
echo "package checks passed"
