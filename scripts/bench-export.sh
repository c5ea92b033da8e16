#!/usr/bin/env bash
# Times the export of 100,000 items (four columns) as CSV, JSON and HTML against find(1)
# printing the same four values of the same tree, and the CSV import preview of a
# 100,000-line file.
#   scripts/bench-export.sh [folder]        (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="${1:-/tmp/morv-bench-gather}"
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-3}"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
for t in bench_gather bench_export bench_csvpreview; do
  [ -x "$BUILD_DIR/bin/$t" ] || ninja -C "$BUILD_DIR" "$t"
done
export LC_ALL=C.UTF-8

# Builds the tree when needed and warms the file-system caches.
"$BUILD_DIR/bin/bench_gather" "$DIR" >/dev/null
FORMAT='%f;%h/;%s;%TY-%Tm-%Td %TH:%TM:%TS\r\n'
find "$DIR" -type f -name '*.dat' -printf "$FORMAT" >/dev/null

best_find=""
for _ in $(seq "$RUNS"); do
  a=$(date +%s.%N)
  find "$DIR" -type f -name '*.dat' -printf "$FORMAT" >"$OUT/find.csv"
  b=$(date +%s.%N)
  t=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", b - a }')
  if [ -z "$best_find" ] || awk "BEGIN { exit !($t < $best_find) }"; then best_find=$t; fi
done
echo "find -printf: $best_find s (best of $RUNS)"

res=$("$BUILD_DIR/bin/bench_export" "$DIR" "$OUT")
echo "$res"
csv=$(sed -n 's/^csv: \([0-9.]*\) s/\1/p' <<<"$res")
awk -v c="$csv" -v f="$best_find" 'BEGIN { printf "== CSV / find: %.2f (goal: at most 3); JSON and HTML goal: under 1.5 s\n", (f > 0 ? c / f : 0) }'

QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/bench_csvpreview" "$DIR" "$OUT"
