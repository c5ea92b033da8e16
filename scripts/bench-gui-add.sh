#!/usr/bin/env bash
# Adds the 100,000 files of bench_gather's tree to the window and hands 10,000 paths over
# through morvcm64; prints both next to bench_gather's own figure.
#   scripts/bench-gui-add.sh [folder]        (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="${1:-/tmp/morv-bench-gather}"
BUILD_DIR="${BUILD_DIR:-build}"
export LC_ALL=C.UTF-8
cmake --build "$BUILD_DIR" --target bench_gather bench_gui_add morvcm64 >/dev/null
"$BUILD_DIR/bin/bench_gather" "$DIR" | grep -i "wall time"
"$BUILD_DIR/bin/bench_gui_add" "$DIR"
