#!/usr/bin/env bash
# CSV data import offscreen: preview of a 100,000-line file of 10 fields and its hand-over
# to 100,000 items.   scripts/bench-csv.sh   (BUILD_DIR selects the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
cmake --build "$BUILD_DIR" --target bench_csvimport >/dev/null
"$BUILD_DIR/bin/bench_csvimport"
