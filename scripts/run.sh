#!/usr/bin/env bash
# Installs what building and running need, builds the optimised window program (no tests, no
# benchmarks, in build/run of its own) and starts it. Needs a desktop session (X or Wayland).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh build/run --target corvane -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCORVANE_BENCHMARKS=OFF
exec build/run/app/corvane "$@"
