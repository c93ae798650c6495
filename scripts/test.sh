#!/usr/bin/env bash
# Sets the machine up when needed, builds everything (benchmarks too, so that they cannot rot;
# they are not run here) and runs every test. Then builds the core, store, rules, import and add-on test programs and the host's load
# cycles once more with AddressSanitizer and UndefinedBehaviorSanitizer and runs them. Both builds
# replay every fuzz target's committed corpus once (the campaigns themselves: scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QV_BUILD_DIR="$BUILD_DIR"
./scripts/setup.sh
jobs="${QV_JOBS:-$(nproc)}"
cmake --build "$BUILD_DIR" -j "$jobs"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$jobs" "$@"

if [ "${QV_SKIP_ASAN:-0}" != "1" ]; then
  ASAN_DIR="${QV_ASAN_BUILD_DIR:-build-asan}"
  cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE_ADDRESS=ON \
        -DQV_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$ASAN_DIR" -j "$jobs" --target quorvia quorvia-host \
        qv_fuzz_all qv_core_tests qv_store_tests qv_rules_tests qv_export_tests qv_import_tests qv_addon_tests qv_host_tests
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "$ASAN_DIR" --output-on-failure --no-tests=error -j "$jobs" -L '^sanitized$'
  # The add-on loaded and unloaded twice in one process, a palette route called after the second.
  QV_BINARY_DIR="$PWD/$ASAN_DIR" QV_SOURCE_DIR="$PWD" \
    "$ASAN_DIR/tests/qv_host_tests" --gtest_filter='AddOnModuleTest.*'
fi
