#!/usr/bin/env bash
# Sets the machine up when needed, builds everything and runs every test; then loads and unloads
# the add-on twice in one process under AddressSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QV_BUILD_DIR="$BUILD_DIR"
./scripts/setup.sh
jobs="${QV_JOBS:-$(nproc)}"
cmake --build "$BUILD_DIR" -j "$jobs"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" "$@"

if [ "${QV_SKIP_ASAN:-0}" != "1" ]; then
  ASAN_DIR="${QV_ASAN_BUILD_DIR:-build-asan}"
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE_ADDRESS=ON >/dev/null
  cmake --build "$ASAN_DIR" -j "$jobs" --target quorvia qv_host_tests
  QV_BINARY_DIR="$PWD/$ASAN_DIR" ASAN_OPTIONS=detect_leaks=1 \
    "$ASAN_DIR/tests/qv_host_tests" --gtest_filter='AddOnModuleTest.*'
fi
