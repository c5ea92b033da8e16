# Shared by the bench-*.sh scripts that time morvc; sourced from the repository root.
#
#   bench_morvc NAME   sets ROOT, BUILD_DIR (default build), MORVC and DEFAULT_WORK
#                      (/dev/shm/morv-bench-NAME, else /tmp/morv-bench-NAME) and builds
#                      morvc when it is missing.
#   bench_work [FOLDER]  sets WORK (FOLDER, else DEFAULT_WORK), makes it empty, removes
#                      it at exit and gives the programs a data folder inside it.
#   bench_tools T...   ends the run when a tool is not installed.
#   now, elapsed A B, best T...   wall-clock seconds, a difference, the smallest time.
#   write_newname_preset FILE PATTERN, make_dated_copies, morvc_names, exiftool_names,
#   make_empty_files, perl_incnr_expr: see below.

bench_morvc() {
  ROOT=$(pwd)
  BUILD_DIR="${BUILD_DIR:-build}"
  MORVC="$ROOT/$BUILD_DIR/bin/morvc"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then DEFAULT_WORK=/dev/shm/morv-bench-$1; else DEFAULT_WORK=/tmp/morv-bench-$1; fi
  if [ ! -x "$MORVC" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$BUILD_DIR" morvc
  fi
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

bench_work() {
  WORK="${1:-$DEFAULT_WORK}"
  export LC_ALL=C.UTF-8
  rm -rf "$WORK"
  mkdir -p "$WORK"
  trap 'rm -rf "$WORK"' EXIT
  export XDG_DATA_HOME="$WORK/xdg"
}

bench_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
}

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

# Empty files IMG_000001.EXT ... in a new folder: folder, count, extension.
make_empty_files() {
  mkdir -p "$1"
  (cd "$1" && seq -f "IMG_%06g.$3" 1 "$2" | xargs touch)
}

# The perl rename expression of New Name <Name>_<Inc Nr> over COUNT files: the base name,
# "_" and a running number padded to the digits of the count, before the extension. (xargs
# starts perl more than once for long lists, and each start counts from 1 again; that
# changes names, not the work.)
perl_incnr_expr() { printf 'our $n; s{(\\.[^./]*)?\\z}{"_" . sprintf("%%0%dd", ++$n) . ($1 // "")}e' "${#1}"; }
