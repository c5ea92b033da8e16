#!/usr/bin/env bash
# Times the gathering of 100,000 files into an item list against find(1) on the same tree.
#   scripts/bench-gather.sh [folder]        (BUILD_DIR selects the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="${1:-/tmp/morv-bench-gather}"
BUILD_DIR="${BUILD_DIR:-build}"
RUNS="${RUNS:-3}"
BENCH="$BUILD_DIR/bin/bench_gather"

if [ ! -x "$BENCH" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$BUILD_DIR" bench_gather
fi
export LC_ALL=C.UTF-8

# Builds the tree when needed and warms the file-system caches for both programs.
"$BENCH" "$DIR" >/dev/null
find "$DIR" -type f -printf '%s %T@\n' >/dev/null

echo "== find (best of $RUNS)"
best_find=""
for _ in $(seq "$RUNS"); do
  out=$( { /usr/bin/time -v find "$DIR" -type f -printf '%s %T@\n' >/dev/null; } 2>&1 )
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' <<<"$out" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$out")
  echo "find: ${wall} s, peak RSS ${rss} kB"
  if [ -z "$best_find" ] || awk "BEGIN { exit !($wall < $best_find) }"; then best_find=$wall; fi
done

echo "== bench_gather (best of $RUNS)"
best_gather=""
for _ in $(seq "$RUNS"); do
  out=$("$BENCH" "$DIR")
  echo "$out"
  wall=$(sed -n 's/^wall time: \([0-9.]*\) s.*/\1/p' <<<"$out")
  if [ -z "$best_gather" ] || awk "BEGIN { exit !($wall < $best_gather) }"; then best_gather=$wall; fi
done

awk -v g="$best_gather" -v f="$best_find" 'BEGIN { printf "== best: gather %.3f s, find %.3f s, ratio %.2f (goal: at most 3)\n", g, f, (f > 0 ? g / f : 0) }'
