#!/usr/bin/env bash
# Sets the machine up when needed, builds, and starts quorvia-host on its demo project (or on the
# project file given as the first argument). Stop it with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QV_BUILD_DIR="$BUILD_DIR"
./scripts/setup.sh
cmake --build "$BUILD_DIR" -j "${QV_JOBS:-$(nproc)}"
export QV_ADDON_PATH="${QV_ADDON_PATH:-$PWD/$BUILD_DIR/src/addon/libquorvia.so}"
exec "$BUILD_DIR/host/app/quorvia-host" "$@"
