# Shell routines shared by the metadata benchmarks (sourced, not run).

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
