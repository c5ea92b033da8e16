#!/usr/bin/env bash
# The undo window over a journal of 20,000 pairs (or the count given): the batch that made
# it, the opening of the window with the journal chosen, and the revert of every pair.
#   scripts/bench-undo.sh [count]        (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8
cmake --build "$BUILD_DIR" --target bench_undo >/dev/null
"$BUILD_DIR/bin/bench_undo" "${1:-20000}"
