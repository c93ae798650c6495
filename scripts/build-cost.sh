#!/usr/bin/env bash
# Reads the .ninja_log of a build tree and prints what its last build cost: the compile CPU-seconds
# (the sum of every compile's duration), the wall time from the first start to the last end, the
# 20 slowest units, and CPU-seconds per 1,000 lines of our C++ (src, host, tests, bench).
# Usage: scripts/build-cost.sh [build-dir]   (default: $QV_BUILD_DIR, else build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-${QV_BUILD_DIR:-build}}"
LOG="$BUILD_DIR/.ninja_log"
if [ ! -f "$LOG" ]; then
  echo "build-cost: no $LOG (build first)" >&2
  exit 1
fi

lines=$(find src host tests bench -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) \
          -not -path '*/node_modules/*' -print0 | xargs -0 cat | wc -l)

# A .ninja_log holds every build since the tree was made. Ninja appends an entry when a command
# ends, so within one build the end times only grow: where one goes back, a new build began.
# Only the last build counts.
awk -v lines="$lines" '
  /^#/ { next }
  {
    start = $1; end = $2; out = $4
    if (end + 0 < last + 0) { delete dur; first_set = 0; last = 0 }
    if (out ~ /\.(o|obj|gch|pch)$/) { dur[out] = (end - start) / 1000.0 }
    if (!first_set || start + 0 < first + 0) { first = start; first_set = 1 }
    if (end + 0 > last + 0) last = end
  }
  END {
    total = 0; count = 0
    for (o in dur) { total += dur[o]; count++ }
    printf "compiled units:        %d\n", count
    printf "compile CPU-seconds:   %.0f\n", total
    printf "wall seconds:          %.0f\n", (last - first) / 1000.0
    printf "lines of C++:          %d\n", lines
    if (lines > 0) printf "CPU-seconds per 1,000 lines: %.1f\n", total / (lines / 1000.0)
    print ""
    print "slowest units (seconds):"
    for (o in dur) printf "%8.1f  %s\n", dur[o], o | "sort -rn | head -20"
  }' "$LOG"
