# Shell routines shared by the metadata benchmarks (sourced from the repository
# root, not run).

# BUILD_DIR (default build), COUNT (default 10000), RUNS (default 1), MORVC, and
# WORK: the given folder, else one named after the benchmark in /dev/shm (or
# /tmp), made empty now and removed at exit. Arguments: name, work folder or "".
bench_prepare() {
  ROOT=$(pwd)
  BUILD_DIR="${BUILD_DIR:-build}"
  COUNT="${COUNT:-10000}"
  RUNS="${RUNS:-1}"
  MORVC="$ROOT/$BUILD_DIR/bin/morvc"
  local base=/tmp
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
  WORK="${2:-$base/morv-bench-$1}"
  export LC_ALL=C.UTF-8
  rm -rf "$WORK"
  mkdir -p "$WORK"
  trap 'rm -rf "$WORK"' EXIT
  export XDG_DATA_HOME="$WORK/xdg"
}

# Builds the programs of the build folder that are missing. Arguments: target names.
bench_build() {
  local t
  for t in "$@"; do
    if [ ! -x "$ROOT/$BUILD_DIR/bin/$t" ]; then
      cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
      ninja -C "$BUILD_DIR" "$@"
      return
    fi
  done
}

# Ends the run when a tool is not installed. Arguments: tool names.
bench_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

# A method-list file with one New Name method: file, pattern.
write_newname_preset() {
  cat >"$1" <<EOF2
{
  "type": "preset",
  "batchmode": "rename",
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "$2", "applyto": "name" }
  ]
}
EOF2
}

# COUNT copies IMG_000001.ext ... of one file whose EXIF date is
# "2000:01:01 00:00:00", each with its date text patched in place (same length,
# so every offset stays valid; a PNG chunk's CRC is written anew): 7 minutes and
# 1 second apart. Arguments: base file, new folder, extension.
make_dated_copies() {
  python3 - "$1" "$2" "$3" "$COUNT" <<'PY'
import datetime, os, struct, sys, zlib
base, folder, ext, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = open(base, "rb").read()
stamp = b"2000:01:01 00:00:00"
if data.count(stamp) != 1:
    sys.exit("the date text is not in %s exactly once" % base)
at = data.index(stamp)
crc_at = None
if data.startswith(b"\x89PNG"):
    i = 8
    while i < len(data):
        length = struct.unpack(">I", data[i:i + 4])[0]
        if i + 8 <= at < i + 8 + length:
            crc_at = (i + 4, i + 8 + length)
        i += 12 + length
start = datetime.datetime(2000, 1, 1)
os.makedirs(folder)
for n in range(count):
    date = (start + datetime.timedelta(minutes=7 * n, seconds=n)).strftime("%Y:%m:%d %H:%M:%S").encode()
    out = bytearray(data[:at] + date + data[at + len(stamp):])
    if crc_at:
        out[crc_at[1]:crc_at[1] + 4] = struct.pack(">I", zlib.crc32(bytes(out[crc_at[0]:crc_at[1]])) & 0xFFFFFFFF)
    with open(os.path.join(folder, "IMG_%06d.%s" % (n + 1, ext)), "wb") as f:
        f.write(out)
PY
}

# "old new" name pairs of a morvc log and of exiftool's -testname output, sorted.
morvc_names() { sed -n 's|^Result: OK, ".*/\([^/"]*\)" -> ".*/\([^/"]*\)"$|\1 \2|p' "$1" | sort; }
exiftool_names() { sed -n "s|^'.*/\([^/']*\)' --> '.*/\([^/']*\)'\$|\1 \2|p" "$1" | sort; }
