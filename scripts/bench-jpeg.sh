#!/usr/bin/env bash
# Times morvc against ExifTool on small JPEG files that each carry their own EXIF
# DateTimeOriginal: a test run of New Name "<Img DateOriginal:yyyymmdd_hhnnss>"
# (morvc -v) beside "exiftool -d ... '-testname<DateTimeOriginal'" on the same folder.
# Both only print the new names; the two lists of old and new names must agree.
# Goal: morvc at least 20x faster.
#
#   scripts/bench-jpeg.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                          COUNT the number of files, default 10000;
#                                          RUNS the repetitions of each timing, default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc jpeg
COUNT="${COUNT:-10000}"
RUNS="${RUNS:-1}"
bench_work "${1:-}"
bench_tools convert exiftool python3
PHOTOS="$WORK/photos"

echo "== setup: $COUNT JPEG files 64x48 with distinct EXIF dates in $PHOTOS"
convert -size 64x48 xc:gray "$WORK/base.jpg"
exiftool -q -overwrite_original '-DateTimeOriginal=2000:01:01 00:00:00' "$WORK/base.jpg"
make_dated_copies "$WORK/base.jpg" "$PHOTOS" jpg
last=$(printf 'IMG_%06d.jpg' "$COUNT")
echo "last file: $last, DateTimeOriginal $(exiftool -s3 -DateTimeOriginal "$PHOTOS/$last")"

write_newname_preset "$WORK/bench.morv" "<Img DateOriginal:yyyymmdd_hhnnss>"

# Warm the file-system caches for both programs.
cat "$PHOTOS"/* >/dev/null

echo "== test runs over $COUNT files (best of $RUNS)"
m_times=()
e_times=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  "$MORVC" -v -e "$WORK/bench.morv" -p "$PHOTOS" >"$WORK/morvc.out" || true
  t1=$(now)
  # '.%%e' keeps the extension, as New Name does for the name part.
  exiftool -d '%Y%m%d_%H%M%S.%%e' '-testname<DateTimeOriginal' "$PHOTOS" >"$WORK/exiftool.out" 2>&1
  t2=$(now)
  m_times+=("$(elapsed "$t0" "$t1")")
  e_times+=("$(elapsed "$t1" "$t2")")
  echo "morvc -v: ${m_times[-1]} s, exiftool -testname: ${e_times[-1]} s"
done

# Both must name every file, and name it the same.
grep -q '^OK: '"$COUNT"'$' "$WORK/morvc.out" || { echo "morvc did not test every item" >&2; tail -5 "$WORK/morvc.out" >&2; exit 1; }
morvc_names "$WORK/morvc.out" >"$WORK/morvc.names"
exiftool_names "$WORK/exiftool.out" >"$WORK/exiftool.names"
[ "$(wc -l <"$WORK/exiftool.names")" -eq "$COUNT" ] || { echo "exiftool named $(wc -l <"$WORK/exiftool.names") files" >&2; exit 1; }
cmp -s "$WORK/morvc.names" "$WORK/exiftool.names" || {
  echo "morvc and exiftool disagree on the new names:" >&2
  diff "$WORK/morvc.names" "$WORK/exiftool.names" | head -5 >&2
  exit 1
}
echo "both name all $COUNT files alike (e.g. $(head -1 "$WORK/morvc.names"))"

m=$(best "${m_times[@]}")
e=$(best "${e_times[@]}")
echo "== result"
awk -v m="$m" -v e="$e" -v n="$COUNT" 'BEGIN { printf "test run, %d files: morvc %.3f s, exiftool %.3f s, speed-up %.1fx (goal: at least 20x) %s\n", n, m, e, e / m, (e >= 20 * m ? "PASS" : "MISS") }'
