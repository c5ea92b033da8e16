#!/usr/bin/env bash
# The window's test and batch road against morvc, offscreen: a keystroke over 10,000 items,
# the test run against `morvc -v` less its start-up, and a real rename of 20,000 files.
#   scripts/bench-batchroad.sh [test items] [rename files]   (BUILD_DIR selects the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
cmake --build "$BUILD_DIR" --target bench_batchroad morvc >/dev/null
"$BUILD_DIR/bin/bench_batchroad" "${1:-10000}" "${2:-20000}"
