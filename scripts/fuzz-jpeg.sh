#!/usr/bin/env bash
# Builds the JPEG reader's libFuzzer target with clang (fuzzer + address and
# undefined-behaviour sanitizers) and runs it for a given number of seconds,
# seeded with JPEG files written by ImageMagick and ExifTool.
#
#   scripts/fuzz-jpeg.sh [seconds] [jobs]      (defaults: 60 seconds, 1 job)
#
# BUILD_DIR (default build-fuzz-jpeg) holds the binary, the corpus and any
# crash files (crash-*, leak-*, timeout-*, oom-*). Not part of CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_TO_RUN="${1:-60}"
JOBS="${2:-1}"
OUT="${BUILD_DIR:-$ROOT/build-fuzz-jpeg}"
mkdir -p "$OUT/corpus" "$OUT/seeds" "$OUT/artifacts"

. "$ROOT/scripts/fuzz-common.sh"
fuzz_build fuzz/jpeg_fuzz.cpp "$OUT/jpeg_fuzz"

# Seeds: small JPEG files written by third-party tools.
S="$OUT/seeds"
if [ ! -f "$S/full.jpg" ]; then
  convert -size 32x24 xc:red "$S/plain.jpg"
  convert -size 16x12 xc:purple "$S/thumbsrc.jpg"
  cp "$S/plain.jpg" "$S/full.jpg"
  exiftool -q -overwrite_original "-DateTimeOriginal=2021:07:04 10:20:30" -Make=Canon "-Model=EOS 5D" \
    -Orientation#=6 -GPSLatitude=51.5 -GPSLatitudeRef=N -GPSLongitude=0.12 -GPSLongitudeRef=W \
    "-XMP:Title=Tower" -XMP:Subject=a -XMP:Subject=b -IPTC:ObjectName=obj -IPTC:Keywords=k1 \
    -IPTC:Keywords=k2 "$S/full.jpg"
  convert -size 24x16 gradient:blue-white "$S/intel.jpg"
  exiftool -q -overwrite_original -ExifByteOrder=II -Make="NIKON CORPORATION" -Model="NIKON D750" \
    "-ThumbnailImage<=$S/thumbsrc.jpg" "$S/intel.jpg"
  convert -size 9x7 xc:gray50 -colorspace Gray -interlace Plane "$S/progressive.jpg"
  exiftool -q -overwrite_original "-XMP:Title=Grå" "$S/progressive.jpg"
  convert -size 8x8 xc:blue -strip "$S/stripped.jpg"
  rm -f "$S/thumbsrc.jpg"
fi

cat > "$OUT/jpeg.dict" <<'DICT'
"\xFF\xD8"
"\xFF\xE0"
"\xFF\xE1"
"\xFF\xE3"
"\xFF\xED"
"\xFF\xC0"
"\xFF\xC2"
"\xFF\xDA"
"\xFF\xD9"
"JFIF\x00"
"Exif\x00\x00"
"http://ns.adobe.com/xap/1.0/\x00"
"http://ns.adobe.com/xmp/extension/\x00"
"Photoshop 3.0\x00"
"_JPSJPS_"
"AXS!"
"IPTC"
"MM\x00*"
"II*\x00"
"\x87\x69"
"\x88\x25"
"\x92\x7c"
"\x1c\x02"
"<?xpacket begin="
"<x:xmpmeta"
"<?xpacket end="
"<rdf:RDF"
"<rdf:Description"
DICT

fuzz_run jpeg_fuzz jpeg.dict "$SECONDS_TO_RUN" "$JOBS"
