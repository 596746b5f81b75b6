#!/usr/bin/env bash
# Sets up the machine, builds and runs every test:
#   1. the fuzzers over the number parser, a stage's parts and the cascade (clang, about a minute
#      each),
#   2. the engine and window tests under AddressSanitizer and UndefinedBehaviorSanitizer, leaks
#      checked, in one build tree,
#   3. every test on the optimised build that we ship (engine, command line, windows, printing),
#   4. the engine and corvane-cli cross-built for Windows and run under Wine,
#   5. the floating-point checks on the <cfenv> path,
#   6. the Debian package, checked without installing it.
# The closing lines give each stage's time and the whole run's.
set -euo pipefail
cd "$(dirname "$0")/.."
run_start=$SECONDS
bash scripts/setup.sh

# Every ctest run: a filter that matches no test is an error, the tests run side by side on every
# core, and what the run skipped is noted for the closing lines.
notes=$(mktemp)
ctest_out=$(mktemp)
times=$(mktemp)
trap 'rm -f "$notes" "$ctest_out" "$times"' EXIT
run_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --no-tests=error --parallel "$(nproc)" "$@" | tee "$ctest_out"
  bash scripts/ctest_notes.sh record "$dir" "$ctest_out" >>"$notes"
}
# stage NAME: starts timing a stage (and ends the one before).
stage_name=
stage_start=$SECONDS
stage() {
  [ -z "$stage_name" ] || printf '%s\t%d\n' "$stage_name" $((SECONDS - stage_start)) >>"$times"
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$stage_name" ] || echo "== $stage_name =="
}
printf 'set-up\t%d\n' $((SECONDS - run_start)) >>"$times"

stage "fuzzing"
# Only the fuzzers: the tests are built and run in the trees below.
bash scripts/build.sh build/fuzz --target corvane_fuzzers -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_WITH_QT=OFF -DCORVANE_BENCHMARKS=OFF -DCORVANE_FUZZ=ON
run_ctest build/fuzz --output-on-failure -L fuzz
# How many inputs each fuzzer tried (ctest keeps a passing test's output only in its log).
grep -h 'stat::number_of_executed_units' build/fuzz/Testing/Temporary/LastTest.log || true

stage "engine and window tests under ASan and UBSan, leak check on"
bash scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=ON \
  -DCORVANE_BENCHMARKS=OFF -DCORVANE_SYSTEM_TESTS=OFF
# Qt is not built with the sanitizers: the slow unwinder gives whole stacks through it, so that
# the suppressions can tell leaks of the system's libraries from ours. The printing tests (label
# print) run their own CUPS server and the window-manager test its own X server; they are left
# to the optimised build.
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  run_ctest build/sanitize --output-on-failure -L 'core|gui'

stage "all tests, optimised build"
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
run_ctest build/release --output-on-failure

stage "engine and corvane-cli for Windows, under Wine"
bash scripts/test_windows.sh build/release

stage "floating-point checks on the <cfenv> path"
# Only the checked library step differs from the MXCSR path: its tests and the designs that use it.
cmake -S . -B build/cfenv -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_WITH_QT=OFF \
  -DCORVANE_BENCHMARKS=OFF -DCORVANE_FP_CFENV=ON >/dev/null
nice cmake --build build/cfenv --target test_fp_exceptions test_fp_default test_design test_stage_design
run_ctest build/cfenv --output-on-failure -R '^test_(fp_exceptions|fp_default|design|stage_design)$'

stage "Debian package"
bash scripts/test_package.sh build/release
stage ""

echo "== summary =="
bash scripts/ctest_notes.sh summary "$notes"
echo "== time of each stage =="
awk -F '\t' '{ printf "  %-62s %5d s (%d min %02d s)\n", $1, $2, $2 / 60, $2 % 60 }' "$times"
total=$((SECONDS - run_start))
printf '  %-62s %5d s (%d min %02d s)\n' "whole run" "$total" $((total / 60)) $((total % 60))
