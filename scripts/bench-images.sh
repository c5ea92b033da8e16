#!/usr/bin/env bash
# Times naming PNG and TIFF files by image size and date taken with morvc, side
# by side in one run: a test run of New Name
# "<Img Width>x<Img Height>_<Img DateOriginal:yyyymmdd_hhnnss>" (morvc -v) beside
#   - exiftool -fast with the same new names (-testname),  goal: morvc 50x faster
#   - exiv2 pr on the TIFF files,                          goal: morvc 3x faster
#   - reading the first 64 KiB of each file (bench_read_head), goal: morvc within 1.5x
# Each file carries its own EXIF DateTimeOriginal (the PNG files in an eXIf
# chunk); the lists of new names of morvc and exiftool must agree.
#
#   scripts/bench-images.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                            COUNT the number of files per format, default 10000;
#                                            RUNS the repetitions of each timing, default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc images
COUNT="${COUNT:-10000}"
RUNS="${RUNS:-1}"
READHEAD="$ROOT/$BUILD_DIR/bin/bench_read_head"
[ -x "$READHEAD" ] || ninja -C "$BUILD_DIR" bench_read_head
bench_work "${1:-}"
bench_tools convert exiftool exiv2 python3

echo "== setup: $COUNT PNG and $COUNT TIFF files 64x48 with distinct EXIF dates"
convert -size 64x48 xc:gray -strip "$WORK/base.png"
convert -size 64x48 gradient:blue-white -strip "$WORK/base.tif"
exiftool -q -overwrite_original '-DateTimeOriginal=2000:01:01 00:00:00' "$WORK/base.png" "$WORK/base.tif"
make_dated_copies "$WORK/base.png" "$WORK/png" png
make_dated_copies "$WORK/base.tif" "$WORK/tiff" tif
last=$(printf 'IMG_%06d' "$COUNT")
echo "last files: $last.png $(exiftool -s3 -DateTimeOriginal "$WORK/png/$last.png"), $last.tif $(exiftool -s3 -DateTimeOriginal "$WORK/tiff/$last.tif")"
echo "sizes: $(stat -c %s "$WORK/png/$last.png") bytes per PNG, $(stat -c %s "$WORK/tiff/$last.tif") bytes per TIFF"

write_newname_preset "$WORK/bench.morv" "<Img Width>x<Img Height>_<Img DateOriginal:yyyymmdd_hhnnss>"

# Warm the file-system caches for every program.
cat "$WORK"/png/* "$WORK"/tiff/* >/dev/null

declare -A RESULT
for fmt in png tiff; do
  dir="$WORK/$fmt"
  echo "== $fmt: test runs over $COUNT files (best of $RUNS)"
  m_times=(); e_times=(); x_times=(); h_times=()
  for _ in $(seq "$RUNS"); do
    t0=$(now)
    "$MORVC" -v -e "$WORK/bench.morv" -p "$dir" >"$WORK/$fmt.morvc.out" || true
    t1=$(now)
    exiftool -fast -d '%Y%m%d_%H%M%S' '-testname<${ImageWidth}x${ImageHeight}_${DateTimeOriginal}.%e' "$dir" \
      >"$WORK/$fmt.exiftool.out" 2>&1 || true
    t2=$(now)
    "$READHEAD" "$dir" >"$WORK/$fmt.readhead.out"
    t3=$(now)
    m_times+=("$(elapsed "$t0" "$t1")")
    e_times+=("$(elapsed "$t1" "$t2")")
    h_times+=("$(elapsed "$t2" "$t3")")
    line="morvc -v: ${m_times[-1]} s, exiftool -fast: ${e_times[-1]} s, first 64 KiB: ${h_times[-1]} s"
    if [ "$fmt" = tiff ]; then
      t4=$(now)
      find "$dir" -name '*.tif' -print0 | xargs -0 exiv2 -q pr >"$WORK/$fmt.exiv2.out" 2>/dev/null || true
      t5=$(now)
      x_times+=("$(elapsed "$t4" "$t5")")
      line="$line, exiv2 pr: ${x_times[-1]} s"
    fi
    echo "$line"
  done
  # Without a reader for the format the values are empty, the names clash and
  # the items fail: the figures are then reported but mean little.
  ok=$(sed -n 's/^OK: //p' "$WORK/$fmt.morvc.out")
  [ "$ok" = "$COUNT" ] || echo "WARNING: morvc tested only ${ok:-0} of $COUNT $fmt items OK" >&2
  grep -q "^files: $COUNT$" "$WORK/$fmt.readhead.out" || { echo "the 64 KiB reader missed files" >&2; exit 1; }
  if [ "$fmt" = tiff ]; then
    shown=$(grep -c 'Image timestamp : 2' "$WORK/$fmt.exiv2.out" || true)
    [ "$shown" -eq "$COUNT" ] || { echo "exiv2 printed $shown timestamps" >&2; exit 1; }
  fi
  morvc_names "$WORK/$fmt.morvc.out" >"$WORK/$fmt.morvc.names"
  exiftool_names "$WORK/$fmt.exiftool.out" >"$WORK/$fmt.exiftool.names"
  [ "$(wc -l <"$WORK/$fmt.exiftool.names")" -eq "$COUNT" ] || { echo "exiftool named $(wc -l <"$WORK/$fmt.exiftool.names") $fmt files" >&2; exit 1; }
  if cmp -s "$WORK/$fmt.morvc.names" "$WORK/$fmt.exiftool.names"; then
    agree="both name all $COUNT files alike (e.g. $(head -1 "$WORK/$fmt.morvc.names"))"
  else
    agree="NAMES DIFFER, e.g. morvc: $(head -1 "$WORK/$fmt.morvc.names"), exiftool: $(head -1 "$WORK/$fmt.exiftool.names")"
  fi
  echo "$agree"
  RESULT[$fmt]="$(best "${m_times[@]}") $(best "${e_times[@]}") $(best "${h_times[@]}") ${x_times:+$(best "${x_times[@]}")}|$agree"
done

echo "== result ($COUNT files per format)"
for fmt in png tiff; do
  read -r m e h x <<<"${RESULT[$fmt]%%|*}"
  awk -v f="$fmt" -v m="$m" -v e="$e" -v h="$h" -v x="${x:-}" 'BEGIN {
    printf "%s: morvc %.3f s; exiftool -fast %.3f s, speed-up %.1fx (goal 50x) %s", f, m, e, e / m, (e >= 50 * m ? "PASS" : "MISS")
    if (x != "") printf "; exiv2 pr %.3f s, speed-up %.1fx (goal 3x) %s", x, x / m, (x >= 3 * m ? "PASS" : "MISS")
    printf "; first 64 KiB %.3f s, morvc takes %.2fx of it (goal at most 1.5x) %s\n", h, m / h, (m <= 1.5 * h ? "PASS" : "MISS")
  }'
  echo "  ${RESULT[$fmt]#*|}"
done
