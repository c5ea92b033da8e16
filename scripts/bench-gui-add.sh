#!/usr/bin/env bash
# Adds the 100,000 files of bench_gather's tree to the window and hands 10,000 paths over
# through morvcm64; prints both next to bench_gather's own figure. Then the same with a
# folder of COUNT small JPEG files (default 2000), each with its own EXIF date, whose
# metadata the window reads as it adds them.
#   scripts/bench-gui-add.sh [folder]        (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
DIR="${1:-/tmp/morv-bench-gather}"
BUILD_DIR="${BUILD_DIR:-build}"
COUNT="${COUNT:-2000}"
export LC_ALL=C.UTF-8
cmake --build "$BUILD_DIR" --target bench_gather bench_gui_add morvcm64 >/dev/null
"$BUILD_DIR/bin/bench_gather" "$DIR" | grep -i "wall time"
"$BUILD_DIR/bin/bench_gui_add" "$DIR"

bench_tools convert exiftool python3
JPEGS=$(mktemp -d)
trap 'rm -rf "$JPEGS"' EXIT
convert -size 64x48 xc:gray "$JPEGS/base.jpg"
exiftool -q -overwrite_original '-DateTimeOriginal=2000:01:01 00:00:00' '-Model=Bench' "$JPEGS/base.jpg"
make_dated_copies "$JPEGS/base.jpg" "$JPEGS/photos" jpg
echo "== $COUNT JPEG files with EXIF"
"$BUILD_DIR/bin/bench_gui_add" "$JPEGS/photos"
