#!/usr/bin/env bash
# The layering check fails on what it is there to catch: each case copies the sources, breaks one
# rule in the copy and expects the check to fail and to name the break.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# expect_caught NAME FILE LINE PATTERN: adds LINE at the top of FILE in a fresh copy and expects the
# check to fail with PATTERN in its report.
expect_caught() {
  local name=$1 file=$2 line=$3 pattern=$4
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$root/engine" "$root/cli" "$root/ui" "$work/tree/"
  sed -i "1i $line" "$work/tree/$file"
  local out rc=0
  out=$(bash "$root/scripts/check_layers.sh" "$work/tree" 2>&1) || rc=$?
  if [ "$rc" = 0 ] || ! grep -qE "$pattern" <<<"$out"; then
    echo "not caught: $name (exit $rc)"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "caught: $name"
  fi
}

# The untouched copy passes, so that the cases below fail for their own break.
mkdir -p "$work/tree"
cp -r "$root/engine" "$root/cli" "$root/ui" "$work/tree/"
bash "$root/scripts/check_layers.sh" "$work/tree" >/dev/null

expect_caught "a low engine folder including a higher one" engine/numeric/e_series.cpp \
  '#include "engine/filter/cascade_design.h"' 'engine/numeric includes'
expect_caught "the stage including the calculator" engine/stage/stage_transfer.h \
  '#include "engine/calculator/calc_state.h"' 'engine/stage includes'
expect_caught "the engine including the command line" engine/files/json_text.cpp \
  '#include "cli/exit_codes.h"' 'engine includes'
expect_caught "two command-line units including each other" cli/option_checks.h \
  '#include "cli/command_options.h"' 'include each other'
expect_caught "the response module including the main window" ui/response/save_as.cpp \
  '#include "ui/main/commands.h"' 'ui/response includes'

[ "$failures" = 0 ] && echo "every planted break was caught"
exit "$failures"
