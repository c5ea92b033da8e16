#!/usr/bin/env bash
# The side panels' figures: a watched folder taking 10,000 new files, the preview of a
# 24-megapixel JPEG, the details of the next item with its filter, and the Exiftool group.
#   scripts/bench-panels.sh [grab-folder]     (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8
cmake --build "$BUILD_DIR" --target bench_panels >/dev/null
"$BUILD_DIR/bin/bench_panels" "$@"
