#!/usr/bin/env bash
# The thumbnail grid over a folder of pictures, offscreen: first screen, longest stall of
# the event loop while paging through every tile, all tiles against the decode floor, and
# the peak memory.
#   scripts/bench-thumbnails.sh FOLDER [runs]   (BUILD_DIR selects the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
cmake --build "$BUILD_DIR" --target bench_thumbnails >/dev/null
for ((i = 0; i < ${2:-1}; i++)); do "$BUILD_DIR/bin/bench_thumbnails" "$1"; done
