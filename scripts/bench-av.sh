#!/usr/bin/env bash
# Names MP3 and MP4 files by their tags: a test run of New Name
# "<Metadata:Artist> - <Metadata:Title>" (morvc -v) per kind, beside
#   - exiftool -fast -ext <kind> '-testname<${Artist} - ${Title}.%e' on the same folder,
#   - ffprobe reading the same two tags, one run per file (on SAMPLE files, the
#     time scaled to all of them),
#   - reading the first 64 KiB of every file (bench_read_head), the floor of any reader.
# morvc and exiftool must give the same names. Goals: exiftool at least 50x and
# ffprobe at least 20x slower than morvc; morvc within 1.5x of the 64 KiB reads.
#
#   scripts/bench-av.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                        COUNT the files per kind, default 5000;
#                                        SAMPLE the files ffprobe reads, default 500;
#                                        RUNS the repetitions of each timing, default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR="${BUILD_DIR:-build}"
COUNT="${COUNT:-5000}"
SAMPLE="${SAMPLE:-500}"
RUNS="${RUNS:-1}"
MORVC="$ROOT/$BUILD_DIR/bin/morvc"
HEAD="$ROOT/$BUILD_DIR/bin/bench_read_head"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then DEFAULT_WORK=/dev/shm/morv-bench-av; else DEFAULT_WORK=/tmp/morv-bench-av; fi
WORK="${1:-$DEFAULT_WORK}"
[ "$SAMPLE" -le "$COUNT" ] || SAMPLE=$COUNT

if [ ! -x "$MORVC" ] || [ ! -x "$HEAD" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$BUILD_DIR" morvc bench_read_head
fi
for tool in ffmpeg ffprobe exiftool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

export LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

echo "== setup: $COUNT MP3 and $COUNT MP4 files with their own titles in $WORK"
tags=(-metadata "title=Title 000000" -metadata "artist=The Artist" -metadata "album=The Album" -metadata track=3/12)
# Each larger than the 64 KiB the floor reads (about 80 and 95 kB): 10 s of
# 64 kbit/s MP3 (ID3v2.4), 2 s of small H.264 and AAC with the movie atom behind
# the media data, as cameras and ffmpeg write it.
ffmpeg -y -loglevel error -f lavfi -i "sine=frequency=440:duration=10" -c:a libmp3lame -b:a 64k "${tags[@]}" "$WORK/base.mp3"
ffmpeg -y -loglevel error -f lavfi -i "testsrc2=size=320x240:rate=25:duration=2" -f lavfi -i "sine=duration=2" \
  -c:v libx264 -b:v 400k -pix_fmt yuv420p -c:a aac -b:a 64k -shortest "${tags[@]}" "$WORK/base.mp4"
# Copies of each file with the title's number patched in place (same length, so
# every size and offset stays valid).
python3 - "$WORK" "$COUNT" <<'PY'
import os, sys
work, count = sys.argv[1], int(sys.argv[2])
stamp = b"Title 000000"
for kind in ("mp3", "mp4"):
    base = open(os.path.join(work, "base." + kind), "rb").read()
    if base.count(stamp) != 1:
        sys.exit("the title is not in base.%s exactly once" % kind)
    at = base.index(stamp)
    folder = os.path.join(work, kind)
    os.makedirs(folder)
    for i in range(count):
        with open(os.path.join(folder, "file_%06d.%s" % (i + 1, kind)), "wb") as f:
            f.write(base[:at] + b"Title %06d" % (i + 1) + base[at + len(stamp):])
PY
echo "file sizes: mp3 $(stat -c %s "$WORK/base.mp3") bytes, mp4 $(stat -c %s "$WORK/base.mp4") bytes"

cat >"$WORK/bench.morv" <<'EOF'
{
  "type": "preset",
  "batchmode": "rename",
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "<Metadata:Artist> - <Metadata:Title>", "applyto": "name" }
  ]
}
EOF

status=0
summary=()
for kind in mp3 mp4; do
  dir="$WORK/$kind"
  cat "$dir"/* >/dev/null  # warm the file-system cache for every program
  echo "== $kind: $COUNT files (best of $RUNS)"
  m_times=() e_times=() h_times=() f_times=()
  for _ in $(seq "$RUNS"); do
    t0=$(now)
    "$MORVC" -v -e "$WORK/bench.morv" -p "$dir" >"$WORK/morvc.out" || true
    t1=$(now)
    exiftool -fast -ext "$kind" '-testname<${Artist} - ${Title}.%e' "$dir" >"$WORK/exiftool.out" 2>&1 || true
    t2=$(now)
    head_out=$("$HEAD" "$dir")
    t3=$(now)
    find "$dir" -type f | sort | sed -n "1,${SAMPLE}p" >"$WORK/sample.list"
    while read -r f; do
      ffprobe -v error -show_entries format_tags=artist,title -of csv=p=0 "$f"
    done <"$WORK/sample.list" >"$WORK/ffprobe.out"
    t4=$(now)
    m_times+=("$(elapsed "$t0" "$t1")")
    e_times+=("$(elapsed "$t1" "$t2")")
    h_times+=("$(sed -n 's/^wall time: \([0-9.]*\) s/\1/p' <<<"$head_out")")
    f_times+=("$(awk -v a="$t3" -v b="$t4" -v s="$SAMPLE" -v n="$COUNT" 'BEGIN { printf "%.3f", (b - a) * n / s }')")
    echo "morvc -v: ${m_times[-1]} s, exiftool -fast: ${e_times[-1]} s, ffprobe: ${f_times[-1]} s" \
         "(scaled from $SAMPLE files), first 64 KiB: ${h_times[-1]} s"
  done

  # The names of morvc and exiftool must agree; ffprobe must see the same tags.
  sed -n 's|^Result: OK, ".*/\([^/"]*\)" -> ".*/\([^/"]*\)"$|\1 \2|p' "$WORK/morvc.out" | sort >"$WORK/morvc.names"
  sed -n "s|^'.*/\([^/']*\)' --> '.*/\([^/']*\)'\$|\1 \2|p" "$WORK/exiftool.out" | sort >"$WORK/exiftool.names"
  agree=yes
  if [ "$(wc -l <"$WORK/exiftool.names")" -ne "$COUNT" ] || ! cmp -s "$WORK/morvc.names" "$WORK/exiftool.names"; then
    agree=no
    status=1
    echo "morvc and exiftool disagree on the $kind names:" >&2
    diff "$WORK/morvc.names" "$WORK/exiftool.names" | head -4 >&2 || true
  else
    echo "both name all $COUNT files alike (e.g. $(head -1 "$WORK/morvc.names"))"
  fi
  if [ "$(grep -c ',The Artist$\|^The Artist,\|The Artist' "$WORK/ffprobe.out")" -ne "$SAMPLE" ]; then
    echo "ffprobe did not read the tags of every sampled $kind file" >&2
    status=1
  fi
  m=$(best "${m_times[@]}") e=$(best "${e_times[@]}") f=$(best "${f_times[@]}") h=$(best "${h_times[@]}")
  summary+=("$(awk -v k="$kind" -v m="$m" -v e="$e" -v f="$f" -v h="$h" -v n="$COUNT" -v a="$agree" 'BEGIN {
    printf "%s, %d files: morvc %.3f s; exiftool -fast %.3f s = %.1fx (goal 50x) %s; ffprobe %.1f s = %.1fx (goal 20x) %s; first 64 KiB %.3f s, morvc %.2fx of it (goal at most 1.5x) %s; names agree: %s",
      k, n, m, e, e / m, (e >= 50 * m ? "PASS" : "MISS"), f, f / m, (f >= 20 * m ? "PASS" : "MISS"),
      h, m / h, (m <= 1.5 * h ? "PASS" : "MISS"), a }')")
done

echo "== result"
printf '%s\n' "${summary[@]}"
exit $status
