#!/usr/bin/env bash
# Sets the machine up when needed, builds, and runs the demonstration of what exists so far:
# every benchmark program (arguments are passed to each, e.g. --benchmark_filter=Snap).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QV_BUILD_DIR="$BUILD_DIR"
./scripts/setup.sh
cmake --build "$BUILD_DIR" -j "${QV_JOBS:-$(nproc)}"
status=0
for b in "$BUILD_DIR"/bench/*/qv_bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@" || status=$?
done
exit $status
