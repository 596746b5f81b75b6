#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [--target TARGET] [cmake options...]
# Without --target every target is built.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
target=()
if [ "${1:-}" = --target ]; then
  target=(--target "$2")
  shift 2
fi

# A build tree made by another user (root running the set-up, say) cannot be written to; CMake
# would only say that it cannot open some file deep inside it.
if [ -e "$dir" ]; then
  existing=$dir
  unwritable=$(find "$dir" ! -writable -print -quit 2>/dev/null || echo "$dir")
else
  # The folder is made inside its nearest existing parent.
  existing=$(dirname "$dir")
  while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
  unwritable=
  [ -w "$existing" ] || unwritable=$existing
fi
if [ -n "$unwritable" ]; then
  owner=$(stat -c %U "$unwritable" 2>/dev/null || echo "another user")
  me=$(id -un)
  echo "build.sh: cannot build in $dir: $unwritable belongs to $owner, and $me may not write to it" >&2
  echo "build.sh: (an earlier run as $owner made it). As $owner, remove it (rm -rf $existing) or" >&2
  echo "build.sh: hand it over (chown -R $me $existing); then run again." >&2
  exit 1
fi

cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
