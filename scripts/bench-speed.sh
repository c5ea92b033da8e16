#!/usr/bin/env bash
# Times morvc beside the fastest peers, side by side in one run on the same generated
# folders; every figure is the median of RUNS runs that alternate between the programs.
#   1. a test run (morvc -v, New Name <Name>_<Inc Nr>) over 100,000 empty files beside
#      mmv -n and Debian's perl rename -n.     Goal: faster than mmv, 2.5x faster than rename.
#   2. the peak memory of that test run.       Goal: under 80 MB.
#   3. naming 2,000 camera-size JPEGs (a few MB, EXIF date and thumbnail) by their EXIF
#      date with morvc -v beside exiv2 pr and beside reading the first 64 KiB of every
#      file; the same over 10,000 tiny JPEGs.  Goal: 3x faster than exiv2, within 1.5x
#      of the 64 KiB reads.
#   4. a real rename of 20,000 empty files (undo journal written) beside a bare loop of
#      renameat2 calls with RENAME_NOREPLACE on the same file system.  Goal: within 1.2x.
#   5. growth: test runs over 10,000, 100,000 and 1,000,000 files.  Goal: the time per
#      item stays within 1.3x.
#
#   scripts/bench-speed.sh [work folder]   (BUILD_DIR selects the build of morvc, default
#                                           build, e.g. build-base of compare-builds.sh;
#                                           RUNS the runs per figure, default 5; PARTS the
#                                           parts to run, default "1 3 4 5"; part 2 comes
#                                           with part 1; BIG_JPEGS, TINY_JPEGS the counts)
# The work folder lies on a disk file system (default /tmp/morv-bench-speed), so that the
# real renames meet the file system the users have.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc speed
RUNS="${RUNS:-5}"
PARTS="${PARTS:-1 3 4 5}"
BIG_JPEGS="${BIG_JPEGS:-2000}"
TINY_JPEGS="${TINY_JPEGS:-10000}"
# The floors come from the current tree's build (FLOOR_BUILD_DIR), also when BUILD_DIR
# names the build of an earlier revision.
FLOOR_BUILD_DIR="${FLOOR_BUILD_DIR:-build}"
READHEAD="$ROOT/$FLOOR_BUILD_DIR/bin/bench_read_head"
RENAMELOOP="$ROOT/$FLOOR_BUILD_DIR/bin/bench_rename_loop"
for b in "$READHEAD" "$RENAMELOOP"; do [ -x "$b" ] || ninja -C "$FLOOR_BUILD_DIR" "$(basename "$b")"; done
bench_work "${1:-/tmp/morv-bench-speed}"
bench_tools mmv rename exiv2 exiftool convert python3

# Wall-clock seconds of one command, its output to a file.
timed() {
  local out=$1
  shift
  local t0=$EPOCHREALTIME
  "$@" >"$out" 2>&1 || true
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk "BEGIN { ok = ($1); print (ok ? \"PASS\" : \"MISS\") }"; }
peak_kb() { /usr/bin/time -f '%M' -o "$WORK/time.out" "$@" >/dev/null 2>&1 || true; tail -1 "$WORK/time.out"; }

ok_count() { sed -n 's/^OK: //p' "$1"; }

write_newname_preset "$WORK/incnr.morv" "<Name>_<Inc Nr>"
write_newname_preset "$WORK/one.morv" "<Name>_1"
write_newname_preset "$WORK/exif.morv" "<Img DateOriginal:yyyymmdd>_<Img TimeOriginal:hhnnss>"
declare -a SUMMARY=()

# ---- 1 and 2: test run over 100,000 files ---------------------------------------------
if [[ " $PARTS " == *" 1 "* ]]; then
  BIG=100000
  echo "== 1. test run over $BIG empty files: morvc -v, mmv -n, rename -n (median of $RUNS)"
  make_empty_files "$WORK/big" "$BIG" txt
  find "$WORK/big" -type f >/dev/null
  m=(); v=(); p=()
  for i in $(seq "$RUNS"); do
    # The order of the three turns each run.
    for who in $(if ((i % 2)); then echo m v p; else echo p v m; fi); do
      case $who in
        m) m+=("$(timed "$WORK/morvc.out" "$MORVC" -v -e "$WORK/incnr.morv" -p "$WORK/big")") ;;
        v) v+=("$(cd "$WORK/big" && timed "$WORK/mmv.out" mmv -n '*.txt' '#1_x.txt')") ;;
        p) p+=("$(timed "$WORK/perl.out" bash -c 'find "$1" -type f -print0 | xargs -0 rename -n "$2"' _ "$WORK/big" "$(perl_incnr_expr $BIG)")") ;;
      esac
    done
    echo "run $i: morvc ${m[-1]} s, mmv ${v[-1]} s, rename ${p[-1]} s"
  done
  [ "$(ok_count "$WORK/morvc.out")" = "$BIG" ] || { echo "morvc did not test every item" >&2; tail -3 "$WORK/morvc.out" >&2; exit 1; }
  [ "$(wc -l <"$WORK/mmv.out")" -ge "$BIG" ] || { echo "mmv printed too few lines" >&2; exit 1; }
  [ "$(wc -l <"$WORK/perl.out")" -ge "$BIG" ] || { echo "rename -n printed too few lines" >&2; exit 1; }
  mm=$(median "${m[@]}"); vm=$(median "${v[@]}"); pm=$(median "${p[@]}")
  SUMMARY+=("1. test run, $BIG files: morvc $mm s, mmv -n $vm s ($(ratio "$vm" "$mm")x), rename -n $pm s ($(ratio "$pm" "$mm")x); goal faster than mmv, 2.5x rename: $(verdict "$mm < $vm && $pm >= 2.5 * $mm")")
  rss=()
  for _ in $(seq 3); do rss+=("$(peak_kb "$MORVC" -v -e "$WORK/incnr.morv" -p "$WORK/big")"); done
  r=$(median "${rss[@]}")
  SUMMARY+=("2. peak memory of that run: $(awk -v r="$r" 'BEGIN { printf "%.1f MB, %d bytes per item", r / 1024, r * 1024 / '"$BIG"' }'); goal under 80 MB: $(verdict "$r < 80 * 1024")")
  rm -rf "$WORK/big"
fi

# ---- 3: JPEGs named by their EXIF date ------------------------------------------------
jpeg_case() {  # label, folder, count
  local label=$1 dir=$2 count=$3
  cat "$dir"/* >/dev/null
  local m=() x=() h=()
  for i in $(seq "$RUNS"); do
    for who in $(if ((i % 2)); then echo m x h; else echo h x m; fi); do
      case $who in
        m) m+=("$(timed "$WORK/jpeg.morvc.out" "$MORVC" -v -e "$WORK/exif.morv" -p "$dir")") ;;
        x) x+=("$(timed "$WORK/jpeg.exiv2.out" bash -c 'find "$1" -name "*.jpg" -print0 | xargs -0 exiv2 -q -g Exif.Photo.DateTimeOriginal pr' _ "$dir")") ;;
        h) h+=("$(timed "$WORK/jpeg.head.out" "$READHEAD" "$dir")") ;;
      esac
    done
    echo "run $i: morvc ${m[-1]} s, exiv2 ${x[-1]} s, first 64 KiB ${h[-1]} s"
  done
  [ "$(ok_count "$WORK/jpeg.morvc.out")" = "$count" ] || { echo "morvc named $(ok_count "$WORK/jpeg.morvc.out") of $count" >&2; exit 1; }
  grep -q '_000000\.jpg"$' "$WORK/jpeg.morvc.out" && grep -q '^Result: OK, ".*IMG_000002.jpg" -> ".*/20000101_000701.jpg"$' "$WORK/jpeg.morvc.out" ||
    { echo "morvc did not name the files by their dates" >&2; grep -m2 Result "$WORK/jpeg.morvc.out" >&2; exit 1; }
  [ "$(grep -c 'DateTimeOriginal' "$WORK/jpeg.exiv2.out")" -eq "$count" ] || { echo "exiv2 printed too few dates" >&2; exit 1; }
  grep -q "^files: $count$" "$WORK/jpeg.head.out" || { echo "the 64 KiB reader missed files" >&2; exit 1; }
  local mm xm hm
  mm=$(median "${m[@]}"); xm=$(median "${x[@]}"); hm=$(median "${h[@]}")
  SUMMARY+=("3. $label: morvc $mm s, exiv2 pr $xm s ($(ratio "$xm" "$mm")x, goal 3x), first 64 KiB $hm s (morvc takes $(ratio "$mm" "$hm")x, goal 1.5x): $(verdict "$xm >= 3 * $mm && $mm <= 1.5 * $hm")")
}
if [[ " $PARTS " == *" 3 "* ]]; then
  echo "== 3. JPEGs named by their EXIF date: morvc -v, exiv2 pr, first 64 KiB (median of $RUNS)"
  # A camera-size photo: noise compresses badly, so 2400x1800 gives a few MB; a 160x120
  # thumbnail in the EXIF block, as cameras write it.
  convert -size 2400x1800 xc:gray +noise Random -quality 90 "$WORK/camera.jpg"
  convert -size 160x120 xc:gray +noise Random "$WORK/thumb.jpg"
  (cd "$WORK" && exiftool -q -overwrite_original '-DateTimeOriginal=2000:01:01 00:00:00' '-ThumbnailImage<=thumb.jpg' camera.jpg)
  convert -size 64x48 xc:gray "$WORK/tiny.jpg"
  exiftool -q -overwrite_original '-DateTimeOriginal=2000:01:01 00:00:00' "$WORK/tiny.jpg"
  echo "camera-size file: $(stat -c %s "$WORK/camera.jpg") bytes, thumbnail $(exiftool -s3 -ThumbnailLength "$WORK/camera.jpg") bytes"
  COUNT=$BIG_JPEGS make_dated_copies "$WORK/camera.jpg" "$WORK/camera" jpg
  jpeg_case "$BIG_JPEGS camera-size JPEGs" "$WORK/camera" "$BIG_JPEGS"
  rm -rf "$WORK/camera"
  COUNT=$TINY_JPEGS make_dated_copies "$WORK/tiny.jpg" "$WORK/tiny" jpg
  jpeg_case "$TINY_JPEGS tiny JPEGs" "$WORK/tiny" "$TINY_JPEGS"
  rm -rf "$WORK/tiny"
fi

# ---- 4: real rename ---------------------------------------------------------------------
if [[ " $PARTS " == *" 4 "* ]]; then
  REAL=20000
  echo "== 4. real rename of $REAL empty files: morvc (journal written), renameat2 loop (median of $RUNS)"
  m=(); l=()
  for i in $(seq "$RUNS"); do
    make_empty_files "$WORK/real-m" "$REAL" jpg
    make_empty_files "$WORK/real-l" "$REAL" jpg
    find "$WORK/real-m" "$WORK/real-l" -type f >/dev/null
    for who in $(if ((i % 2)); then echo m l; else echo l m; fi); do
      case $who in
        m) m+=("$(timed "$WORK/real.morvc.out" "$MORVC" -e "$WORK/one.morv" -p "$WORK/real-m")") ;;
        l) l+=("$(timed "$WORK/real.loop.out" "$RENAMELOOP" "$WORK/real-l")") ;;
      esac
    done
    echo "run $i: morvc ${m[-1]} s, renameat2 loop ${l[-1]} s"
    [ "$(ok_count "$WORK/real.morvc.out")" = "$REAL" ] || { echo "morvc did not rename every item" >&2; tail -3 "$WORK/real.morvc.out" >&2; exit 1; }
    grep -q "^renamed: $REAL$" "$WORK/real.loop.out" || { echo "the loop did not rename every file" >&2; exit 1; }
    [ -z "$(find "$WORK/real-m" -name 'IMG_??????.jpg' -print -quit)" ] || { echo "morvc left files" >&2; exit 1; }
    rm -rf "$WORK/real-m" "$WORK/real-l"
  done
  journals=$(find "$XDG_DATA_HOME" -name '*.json' | wc -l)
  [ "$journals" -eq "$RUNS" ] || { echo "expected $RUNS journals, found $journals" >&2; exit 1; }
  mm=$(median "${m[@]}"); lm=$(median "${l[@]}")
  SUMMARY+=("4. real rename, $REAL files: morvc $mm s, renameat2 loop $lm s, morvc takes $(ratio "$mm" "$lm")x (goal at most 1.2x): $(verdict "$mm <= 1.2 * $lm")")
fi

# ---- 5: growth ----------------------------------------------------------------------------
if [[ " $PARTS " == *" 5 "* ]]; then
  echo "== 5. growth: test runs over 10,000, 100,000 and 1,000,000 files (median of $RUNS)"
  per=()
  line="5. time per item:"
  for n in 10000 100000 1000000; do
    make_empty_files "$WORK/grow" "$n" txt
    find "$WORK/grow" -type f >/dev/null
    t=()
    for _ in $(seq "$RUNS"); do t+=("$(timed "$WORK/grow.out" "$MORVC" -v -e "$WORK/incnr.morv" -p "$WORK/grow")"); done
    [ "$(ok_count "$WORK/grow.out")" = "$n" ] || { echo "morvc did not test every item of $n" >&2; exit 1; }
    tm=$(median "${t[@]}")
    us=$(awk -v t="$tm" -v n="$n" 'BEGIN { printf "%.2f", t * 1e6 / n }')
    per+=("$us")
    echo "$n files: $tm s, $us us per item"
    line="$line $n files $tm s ($us us),"
    rm -rf "$WORK/grow"
  done
  lo=$(printf '%s\n' "${per[@]}" | sort -g | head -1); hi=$(printf '%s\n' "${per[@]}" | sort -g | tail -1)
  SUMMARY+=("$line spread $(ratio "$hi" "$lo")x (goal at most 1.3x): $(verdict "$hi <= 1.3 * $lo")")
fi

echo "== results (medians of $RUNS runs)"
printf '%s\n' "${SUMMARY[@]}"
