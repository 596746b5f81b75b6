#!/usr/bin/env bash
# Keeps what each ctest run of the test script left out, so that its closing lines can say it:
#   ctest_notes.sh record BUILD_DIR CTEST_OUTPUT >>NOTES   after each ctest run
#   ctest_notes.sh summary NOTES                            at the end
# A record holds the run's counts and, for each test that did not run, the last line of the
# test's own output (its reason, such as "SKIP: printing through CUPS needs root"), read from the
# run's LastTest.log before a later run in the same build tree replaces it.
set -euo pipefail

case ${1:-} in
  record)
    dir=$2
    out=$3
    log=$dir/Testing/Temporary/LastTest.log
    # "96% tests passed, 1 tests failed out of 25": skipped tests count as passed there, disabled
    # ones not at all.
    read -r passed failed < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\1 \2/p' "$out" |
      awk '{ print $2 - $1, $1 }' | tail -n 1) || true
    skipped=0
    while IFS=$'\t' read -r name kind; do
      if [ "$kind" = Skipped ]; then
        skipped=$((skipped + 1))
        reason=$(awk -v name="$name" '
          $0 ~ /^[0-9]+\/[0-9]+ Test: / { inside = (substr($0, index($0, ": ") + 2) == name); next }
          inside && /^Output:$/ { output = 1; getline; next }
          inside && output && /^<end of output>$/ { output = 0; inside = 0; next }
          inside && output && NF { last = $0 }
          END { print last }' "$log" 2>/dev/null)
        reason=${reason#SKIP: }
      else
        reason=$(echo "$kind" | tr '[:upper:]' '[:lower:]')
      fi
      printf 'notrun\t%s\t%s\t%s\n' "$dir" "$name" "${reason:-no reason given}"
    done < <(sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \((Skipped|Disabled)\)$/\1\t\2/p' "$out")
    printf 'counts\t%s\t%s\t%s\n' "$((${passed:-0} - skipped))" "${failed:-0}" "$skipped"
    ;;
  summary)
    notes=$2
    awk -F '\t' '
      $1 == "counts" { passed += $2; failed += $3; skipped += $4 }
      $1 == "notrun" { lines[++n] = "skipped: " $3 " (" $2 "): " $4 }
      END {
        print "total: " passed + 0 " passed, " failed + 0 " failed, " skipped + 0 " skipped"
        for (i = 1; i <= n; i++) print lines[i]
      }' "$notes"
    ;;
  *)
    echo "usage: ctest_notes.sh record BUILD_DIR CTEST_OUTPUT | summary NOTES" >&2
    exit 2
    ;;
esac
