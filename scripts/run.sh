#!/usr/bin/env bash
# Sets up the machine, builds the optimised program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
exec build/release/app/corvane "$@"
