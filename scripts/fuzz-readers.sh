#!/usr/bin/env bash
# Builds the libFuzzer target over all readers of the registry (the extension
# picks the reader, as for an item) and runs it for a given number of seconds,
# seeded with image files written by ImageMagick and ExifTool, an XCF file
# written byte by byte and, when ffmpeg is there, audio and video files.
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
  # Audio and video files with tags, cut to their first 16 KiB (the headers).
  if command -v ffmpeg >/dev/null 2>&1; then
    AV=(-metadata title=Title -metadata artist=Artist -metadata album=Album -metadata track=3/12
        -metadata disc=1/2 -metadata date=2019 -metadata genre=Rock)
    SINE=(-f lavfi -i sine=duration=0.1)
    PIC=(-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2)
    ff() { ffmpeg -v error -y "$@"; }
    ff "${SINE[@]}" "${AV[@]}" -id3v2_version 3 "$F/v23.mp3"
    ff "${SINE[@]}" "${AV[@]}" -id3v2_version 4 "$F/v24.mp3"
    ff "${SINE[@]}" "${AV[@]}" "$F/a.flac"
    ff "${SINE[@]}" "${AV[@]}" -write_id3v2 1 "$F/a.aiff"
    ff "${SINE[@]}" "${AV[@]}" -c:a libvorbis "$F/a.ogg"
    ff "${SINE[@]}" "${AV[@]}" -c:a libopus "$F/a.opus"
    ff "${PIC[@]}" "${AV[@]}" -c:v libtheora "$F/a.ogv"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v mpeg4 -c:a aac -shortest "$F/a.mkv"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v libvpx-vp9 -c:a libopus -shortest "$F/a.webm"
    ff "${PIC[@]}" -c:v mpeg2video -f mpeg2video "$F/a.m2v"
    ff "${PIC[@]}" -c:v libvpx "$F/a.ivf"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v libx264 -c:a aac -movflags +faststart -shortest "$F/a.mp4"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v mpeg4 -c:a pcm_s16le -movflags +faststart -shortest \
      -metadata location=+37.7858-122.4064+012.500/ "$F/a.mov"
    ff "${SINE[@]}" "${AV[@]}" -c:a aac -movflags +faststart "$F/a.m4a"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v mpeg4 -c:a pcm_s16le -shortest "$F/a.avi"
    ff "${SINE[@]}" "${AV[@]}" "$F/a.wav"
    ff "${PIC[@]}" "${SINE[@]}" "${AV[@]}" -c:v wmv2 -c:a wmav2 -shortest "$F/a.wmv"
    for f in "$F"/*.mp3 "$F"/*.flac "$F"/*.aiff "$F"/*.og? "$F"/*.opus "$F"/*.mkv "$F"/*.webm "$F"/*.m2v "$F"/*.ivf \
             "$F"/*.mp4 "$F"/*.mov "$F"/*.m4a "$F"/*.avi "$F"/*.wav "$F"/*.wmv; do
      truncate -s '<16384' "$f"
    done
  fi
  convert -size 9x6 xc:white "$F/a.heic" 2>/dev/null && "${ET[@]}" "${TAGS[@]}" "$F/a.heic" 2>/dev/null || true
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
"mp3\x0a"
"flac\x0a"
"aiff\x0a"
"ogg\x0a"
"mkv\x0a"
"m2v\x0a"
"ivf\x0a"
"ID3\x03\x00"
"ID3\x04\x00"
"TIT2"
"TYER"
"TCON"
"\xFF\xFB"
"fLaC"
"FORM"
"AIFF"
"AIFC"
"COMM"
"ID3 "
"OggS"
"\x01vorbis"
"\x03vorbis"
"\x80theora"
"OpusHead"
"OpusTags"
"\x1A\x45\xDF\xA3"
"\x18\x53\x80\x67"
"\x15\x49\xA9\x66"
"\x16\x54\xAE\x6B"
"\x12\x54\xC3\x67"
"\x67\xC8"
"\x1F\x43\xB6\x75"
"\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
"\x00\x00\x01\xB3"
"DKIF"
"mp4\x0a"
"mov\x0a"
"heic\x0a"
"avi\x0a"
"wav\x0a"
"webp\x0a"
"wmv\x0a"
"ftyp"
"moov"
"trak"
"mdia"
"udta"
"meta"
"ilst"
"keys"
"iinf"
"iloc"
"ipco"
"ispe"
"stsd"
"\x00\x00\x00\x01"
"RIFF"
"LIST"
"strh"
"fmt "
"VP8X"
"\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"
"\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50"
DICT

fuzz_run readers_fuzz readers.dict "$SECONDS_TO_RUN" "$JOBS"
