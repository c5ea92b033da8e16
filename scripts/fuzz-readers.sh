#!/usr/bin/env bash
# Builds the libFuzzer target over all readers of the registry (the extension
# picks the reader, as for an item) and runs it for a given number of seconds,
# seeded with image files written by ImageMagick and ExifTool and an XCF file
# written byte by byte.
#
#   scripts/fuzz-readers.sh [seconds] [jobs]      (defaults: 600 seconds, 1 job)
#
# BUILD_DIR (default build-fuzz-readers) holds the binary, the corpus and any
# crash files (crash-*, leak-*, timeout-*, oom-*). Not part of CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_TO_RUN="${1:-600}"
JOBS="${2:-1}"
OUT="${BUILD_DIR:-$ROOT/build-fuzz-readers}"
mkdir -p "$OUT/corpus" "$OUT/seeds" "$OUT/artifacts" "$OUT/files"

. "$ROOT/scripts/fuzz-common.sh"
fuzz_build fuzz/readers_fuzz.cpp "$OUT/readers_fuzz"

# Seeds: "ext\n" followed by a file of that format.
S="$OUT/seeds"
F="$OUT/files"
if [ ! -f "$S/done" ]; then
  ET=(exiftool -q -overwrite_original)
  TAGS=("-DateTimeOriginal=2021:07:04 10:20:30" -Make=Canon -Orientation#=6 -XMP:Title=Tower)
  convert -size 12x8 xc:red "$F/a.jpg" && "${ET[@]}" "${TAGS[@]}" -IPTC:ObjectName=obj "$F/a.jpg"
  convert -size 12x8 xc:red "$F/a.png" && "${ET[@]}" "${TAGS[@]}" "$F/a.png"
  convert -size 3x2 xc:gray "$F/b.png"
  convert -delay 10 -size 6x4 xc:red -size 6x4 xc:blue -loop 0 "$F/a.gif" && "${ET[@]}" -XMP:Title=Gif "$F/a.gif"
  convert -size 5x3 xc:green "GIF87:$F/b.gif"
  convert -size 7x5 xc:blue "BMP3:$F/a.bmp"
  convert -size 7x5 xc:blue "BMP2:$F/b.bmp"
  convert -size 7x5 xc:blue "$F/c.bmp"
  convert -size 32x32 xc:red -define icon:auto-resize=32,16 "$F/a.ico"
  convert -size 9x6 xc:white "$F/a.psd" && "${ET[@]}" "${TAGS[@]}" -IPTC:ObjectName=obj "$F/a.psd"
  convert -size 9x6 xc:white "$F/a.tif" && "${ET[@]}" "${TAGS[@]}" "$F/a.tif"
  convert -size 9x6 xc:white "$F/a.jp2" 2>/dev/null || true
  convert -size 9x6 xc:white "$F/a.webp" 2>/dev/null || true
  cat > "$F/a.svg" <<'SVG'
<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="80" height="60px"><title>Logo</title><desc>d</desc>
<metadata><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:dc="http://purl.org/dc/elements/1.1/">
<rdf:Description><dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator></rdf:Description></rdf:RDF></metadata></svg>
SVG
  python3 - "$F/a.xcf" <<'PY'
import struct, sys
def s(t): b = t.encode() + b"\0"; return struct.pack(">I", len(b)) + b
def para(name, data): return s(name) + struct.pack(">II", 1, len(data)) + data
xmp = (b"<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/"
       b"22-rdf-syntax-ns#'><rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:title='T'/></rdf:RDF>"
       b"</x:xmpmeta><?xpacket end='w'?>")
tiff = b"MM\0*" + struct.pack(">IH", 8, 1) + struct.pack(">HHI4s", 0x010F, 2, 4, b"Cam\0") + struct.pack(">I", 0)
meta = b"<metadata><tag name='Exif.Image.Model'>M</tag><tag name='Xmp.dc.title'>X</tag></metadata>\0"
paras = para("exif-data", b"Exif\0\0" + tiff) + para("gimp-metadata", b"GIMP_XMP_1" + xmp) + para("gimp-image-metadata", meta)
body = b"gimp xcf v011\0" + struct.pack(">IIII", 16, 8, 0, 150)
body += struct.pack(">II", 17, 1) + b"\1" + struct.pack(">II", 21, len(paras)) + paras + struct.pack(">II", 0, 0)
open(sys.argv[1], "wb").write(body + b"\0" * 16)
PY
  for f in "$F"/*; do
    ext="${f##*.}"
    { printf '%s\n' "$ext"; cat "$f"; } > "$S/$(basename "$f").seed"
  done
  touch "$S/done"
fi

cat > "$OUT/readers.dict" <<'DICT'
"png\x0a"
"gif\x0a"
"bmp\x0a"
"ico\x0a"
"psd\x0a"
"xcf\x0a"
"svg\x0a"
"jpg\x0a"
"tif\x0a"
"\x89PNG\x0d\x0a\x1a\x0a"
"IHDR"
"iTXt"
"eXIf"
"acTL"
"fcTL"
"IEND"
"XML:com.adobe.xmp"
"GIF89a"
"\x21\xf9\x04"
"\x21\xff\x0bXMP DataXMP"
"BM"
"8BPS"
"8BIM"
"\x04\x04"
"\x04\x22"
"\x04\x24"
"gimp xcf "
"gimp xcf v011\x00"
"exif-data"
"gimp-metadata"
"gimp-image-metadata"
"GIMP_XMP_1"
"<svg"
"<!DOCTYPE"
"<!ENTITY"
"<metadata>"
"<tag name="
"MM\x00*"
"II*\x00"
"<?xpacket begin="
"<x:xmpmeta"
"<rdf:RDF"
"<rdf:Description"
DICT

fuzz_run readers_fuzz readers.dict "$SECONDS_TO_RUN" "$JOBS"
