#!/usr/bin/env bash
# Sets the machine up when needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QV_BUILD_DIR="$BUILD_DIR"
./scripts/setup.sh
jobs="${QV_JOBS:-$(nproc)}"
cmake --build "$BUILD_DIR" -j "$jobs"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "$@"
