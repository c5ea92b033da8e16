#!/usr/bin/env bash
# Times morvc naming files by two fields of the outside metadata tool against ExifTool
# run once on the same files printing those fields: a test run of New Name
# "<exiftool:Artist>_<exiftool:Model>" (morvc -v) beside
# "exiftool -args -fast -Artist -Model <folder>". morvc must start the tool once per
# batch (plus its capability query), never once per file.
# Goal: morvc within 1.2x of the single ExifTool run.
#
#   scripts/bench-exiftool.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                              COUNT the number of files, default 1000;
#                                              RUNS the repetitions of each timing, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
COUNT="${COUNT:-1000}"
RUNS="${RUNS:-5}"
MORVC="$ROOT/$BUILD_DIR/bin/morvc"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then DEFAULT_WORK=/dev/shm/morv-bench-exiftool; else DEFAULT_WORK=/tmp/morv-bench-exiftool; fi
WORK="${1:-$DEFAULT_WORK}"

if [ ! -x "$MORVC" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$BUILD_DIR" morvc
fi
for tool in convert exiftool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

export LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK/photos"
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg"
PHOTOS="$WORK/photos"

echo "== setup: $COUNT JPEG files, each with its own Artist and the same Model, in $PHOTOS"
convert -size 64x48 xc:gray "$WORK/base.jpg"
exiftool -q -overwrite_original '-Model=Bench Cam' "$WORK/base.jpg"
for i in $(seq -f '%06g' 1 "$COUNT"); do cp "$WORK/base.jpg" "$PHOTOS/IMG_$i.jpg"; done
exiftool -q -overwrite_original '-Artist<BaseName' "$PHOTOS"

cat >"$WORK/bench.morv" <<'EOM'
{
  "type": "preset",
  "batchmode": "rename",
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "<exiftool:Artist>_<exiftool:Model>", "applyto": "name" }
  ]
}
EOM

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

cat "$PHOTOS"/* >/dev/null

# The first morvc run also asks the tool for its capabilities and writes exiftool.json.
t0=$(now)
"$MORVC" -v -e "$WORK/bench.morv" -p "$PHOTOS" >"$WORK/morvc.out" || true
t1=$(now)
echo "first morvc run (capability query included): $(elapsed "$t0" "$t1") s"

echo "== test runs over $COUNT files (best of $RUNS)"
m_times=()
e_times=()
a_times=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  "$MORVC" -v -e "$WORK/bench.morv" -p "$PHOTOS" >"$WORK/morvc.out" || true
  t1=$(now)
  exiftool -args -fast -Artist -Model "$PHOTOS" >"$WORK/exiftool.out" 2>/dev/null
  t2=$(now)
  # What morvc asks the tool for: every value of every file.
  exiftool -args -fast --UserComment -api LargeFileSupport "$PHOTOS" >/dev/null 2>&1
  t3=$(now)
  m_times+=("$(elapsed "$t0" "$t1")")
  e_times+=("$(elapsed "$t1" "$t2")")
  a_times+=("$(elapsed "$t2" "$t3")")
  echo "morvc -v: ${m_times[-1]} s, exiftool once (two fields): ${e_times[-1]} s, exiftool once (all values): ${a_times[-1]} s"
done

grep -q '^OK: '"$COUNT"'$' "$WORK/morvc.out" || { echo "morvc did not name every item" >&2; tail -5 "$WORK/morvc.out" >&2; exit 1; }
grep -q 'IMG_000001.jpg" -> ".*/IMG_000001_Bench Cam.jpg"' "$WORK/morvc.out" || {
  echo "morvc gave other names:" >&2; grep '^Result' "$WORK/morvc.out" | head -3 >&2; exit 1; }
[ "$(grep -c '^-Artist=' "$WORK/exiftool.out")" -eq "$COUNT" ] || { echo "exiftool printed too few values" >&2; exit 1; }
echo "morvc named all $COUNT files by the tool's values (e.g. IMG_000001.jpg -> IMG_000001_Bench Cam.jpg)"

m=$(best "${m_times[@]}")
e=$(best "${e_times[@]}")
a=$(best "${a_times[@]}")
echo "== result"
awk -v m="$m" -v a="$a" 'BEGIN { printf "morvc beside ExifTool printing every value (what morvc reads): %.2fx\n", m / a }'
awk -v m="$m" -v e="$e" -v n="$COUNT" 'BEGIN { printf "test run, %d files: morvc %.3f s, exiftool once %.3f s, ratio %.2fx (goal: within 1.2x) %s\n", n, m, e, m / e, (m <= 1.2 * e ? "PASS" : "MISS") }'
