#!/usr/bin/env bash
# Times morvc naming MP3 files by their ID3 tags: a test run of New Name
# "<Audio Year> <Artist> - <Title>" (morvc -v) beside ExifTool (-fast) and
# ffprobe reading the same tags, and beside reading the first 64 KiB of each
# file (head -c, one process). The names morvc gives must agree with the tags
# ExifTool reads.
# Goals: 50x ExifTool, 20x ffprobe, within 1.5x of the 64 KiB reads.
#
#   scripts/bench-mp3.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                         COUNT the number of files, default 5000;
#                                         RUNS the repetitions of the fast timings, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc mp3
COUNT="${COUNT:-5000}"
RUNS="${RUNS:-3}"
WORK="${1:-$DEFAULT_WORK}"

for tool in ffmpeg ffprobe exiftool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

export LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg"
SONGS="$WORK/songs"

echo "== setup: $COUNT MP3 files (2 s, ID3 v2.3 and v2.4) with distinct titles in $SONGS"
for v in 3 4; do
  ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=2 -metadata "title=Song 000000" \
    -metadata "artist=The Singer" -metadata album=Record -metadata date=2019 -metadata track=1/12 \
    -id3v2_version "$v" "$WORK/base$v.mp3"
done
# Copies of the two files (alternating versions), each title patched in place.
python3 - "$WORK" "$SONGS" "$COUNT" <<'PY'
import os, sys
work, songs, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
bases = [open(os.path.join(work, "base%d.mp3" % v), "rb").read() for v in (3, 4)]
stamp = b"Song 000000"
for b in bases:
    if b.count(stamp) != 1:
        sys.exit("the title is not in the file exactly once")
os.makedirs(songs)
for i in range(count):
    b = bases[i % 2]
    at = b.index(stamp)
    with open(os.path.join(songs, "track_%06d.mp3" % (i + 1)), "wb") as f:
        f.write(b[:at] + b"Song %06d" % (i + 1) + b[at + len(stamp):])
PY
echo "files: $(ls "$SONGS" | wc -l), $(du -sh "$SONGS" | cut -f1)"

cat >"$WORK/bench.morv" <<'JSON'
{
  "type": "preset",
  "batchmode": "rename",
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "<Audio Year> <Artist> - <Title>", "applyto": "name" }
  ]
}
JSON

cat "$SONGS"/* >/dev/null  # warm the caches

echo "== morvc -v, exiftool -fast and 64 KiB reads (best of $RUNS)"
m_times=()
e_times=()
r_times=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  "$MORVC" -v -e "$WORK/bench.morv" -p "$SONGS" >"$WORK/morvc.out" || true
  t1=$(now)
  exiftool -fast -q -f -p '$Filename|$Year|$RecordingTime|$Artist|$Title' "$SONGS" >"$WORK/exiftool.out" 2>&1
  t2=$(now)
  find "$SONGS" -name '*.mp3' -print0 | xargs -0 head -q -c 65536 >/dev/null
  t3=$(now)
  m_times+=("$(elapsed "$t0" "$t1")")
  e_times+=("$(elapsed "$t1" "$t2")")
  r_times+=("$(elapsed "$t2" "$t3")")
  echo "morvc -v: ${m_times[-1]} s, exiftool -fast: ${e_times[-1]} s, 64 KiB reads: ${r_times[-1]} s"
done

echo "== ffprobe, one run per file"
t0=$(now)
for f in "$SONGS"/*.mp3; do
  ffprobe -v error -show_entries format_tags=title,artist,date -of csv=p=0 "$f"
done >"$WORK/ffprobe.out"
t1=$(now)
f_time=$(elapsed "$t0" "$t1")
echo "ffprobe: $f_time s"

# morvc must name every file as ExifTool reads its tags.
grep -q '^OK: '"$COUNT"'$' "$WORK/morvc.out" || { echo "morvc did not test every item" >&2; tail -5 "$WORK/morvc.out" >&2; exit 1; }
sed -n 's|^Result: OK, ".*/\([^/"]*\)" -> ".*/\([^/"]*\)"$|\1 \2|p' "$WORK/morvc.out" | sort >"$WORK/morvc.names"
# Version 2.3 files have a Year, version 2.4 files a RecordingTime ("-" when missing).
awk -F'|' '{ y = ($2 != "-") ? $2 : substr($3, 1, 4); print $1 " " y " " $4 " - " $5 ".mp3" }' \
  "$WORK/exiftool.out" | sort >"$WORK/exiftool.names"
cmp -s "$WORK/morvc.names" "$WORK/exiftool.names" || {
  echo "morvc and exiftool disagree on the new names:" >&2
  diff "$WORK/morvc.names" "$WORK/exiftool.names" | head -5 >&2
  exit 1
}
[ "$(wc -l <"$WORK/ffprobe.out")" -eq "$COUNT" ] || { echo "ffprobe read $(wc -l <"$WORK/ffprobe.out") files" >&2; exit 1; }
echo "morvc and exiftool agree on all $COUNT files (e.g. $(head -1 "$WORK/morvc.names"))"

m=$(best "${m_times[@]}")
e=$(best "${e_times[@]}")
r=$(best "${r_times[@]}")
echo "== result, $COUNT MP3 files"
awk -v m="$m" -v e="$e" -v f="$f_time" -v r="$r" 'BEGIN {
  printf "morvc %.3f s; exiftool -fast %.3f s: %.1fx (goal 50x) %s\n", m, e, e / m, (e >= 50 * m ? "PASS" : "MISS")
  printf "ffprobe %.3f s: %.1fx (goal 20x) %s\n", f, f / m, (f >= 20 * m ? "PASS" : "MISS")
  printf "64 KiB reads %.3f s: morvc takes %.2fx of it (goal at most 1.5x) %s\n", r, m / r, (m <= 1.5 * r ? "PASS" : "MISS")
}'
