#!/usr/bin/env bash
# Sets up the machine, builds and runs every test:
#   1. the fuzzer over the number parser (clang, about a minute),
#   2. the calculation tests under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. the window tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks checked,
#   4. every test on the optimised build that we ship (calculation, window, printing),
#   5. the engine and corvane-cli cross-built for Windows and run under Wine,
#   6. the floating-point checks on the <cfenv> path,
#   7. the Debian package, checked without installing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Every ctest run: a filter that matches no test is an error, and what the run skipped is noted
# for the closing lines.
notes=$(mktemp)
ctest_out=$(mktemp)
trap 'rm -f "$notes" "$ctest_out"' EXIT
run_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --no-tests=error "$@" | tee "$ctest_out"
  bash scripts/ctest_notes.sh record "$dir" "$ctest_out" >>"$notes"
}

echo "== fuzzing =="
bash scripts/build.sh build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_WITH_QT=OFF -DCORVANE_BENCHMARKS=OFF -DCORVANE_FUZZ=ON
run_ctest build/fuzz --output-on-failure -L fuzz
# How many inputs the fuzzer tried (ctest keeps a passing test's output only in its log).
grep -h 'stat::number_of_executed_units' build/fuzz/Testing/Temporary/LastTest.log || true

echo "== calculation tests under ASan and UBSan =="
bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WITH_QT=OFF \
  -DCORVANE_BENCHMARKS=OFF -DCORVANE_SANITIZE=ON
run_ctest build/sanitize --output-on-failure -L core

echo "== window tests under ASan and UBSan, leak check on =="
bash scripts/build.sh build/sanitize-gui -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=ON \
  -DCORVANE_BENCHMARKS=OFF
# Qt is not built with the sanitizers: the slow unwinder gives whole stacks through it, so that
# the suppressions can tell leaks of the system's libraries from ours. The printing test
# (print_cups, label print) runs its own CUPS server and is left to the optimised build.
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  run_ctest build/sanitize-gui --output-on-failure -L gui

echo "== all tests, optimised build =="
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
run_ctest build/release --output-on-failure

# --- Windows build under Wine, <cfenv> floating-point path, Debian package ---
echo "== engine and corvane-cli for Windows, under Wine =="
bash scripts/test_windows.sh build/release
echo "== floating-point checks on the <cfenv> path =="
# Only the checked library step differs from the MXCSR path: its tests and the designs that use it.
cmake -S . -B build/cfenv -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_WITH_QT=OFF \
  -DCORVANE_BENCHMARKS=OFF -DCORVANE_FP_CFENV=ON >/dev/null
nice cmake --build build/cfenv --target test_fp_exceptions test_fp_default test_design test_stage_design
run_ctest build/cfenv --output-on-failure -R '^test_(fp_exceptions|fp_default|design|stage_design)$'
echo "== Debian package =="
bash scripts/test_package.sh build/release
# --- end ---

echo "== summary =="
bash scripts/ctest_notes.sh summary "$notes"
