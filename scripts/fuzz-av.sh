#!/usr/bin/env bash
# Builds the libFuzzer target of the audio and video readers with clang
# (fuzzer + address and undefined-behaviour sanitizers) and runs it for a given
# number of seconds, seeded with short files written by ffmpeg.
#
#   scripts/fuzz-av.sh [seconds] [jobs]      (defaults: 60 seconds, 1 job)
#
# BUILD_DIR (default build-fuzz-av) holds the binary, the corpus and any crash
# files (crash-*, leak-*, timeout-*, oom-*). Not part of CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_TO_RUN="${1:-60}"
JOBS="${2:-1}"
OUT="${BUILD_DIR:-$ROOT/build-fuzz-av}"
mkdir -p "$OUT/corpus" "$OUT/seeds" "$OUT/artifacts"

command -v ffmpeg >/dev/null 2>&1 || { echo "ffmpeg missing" >&2; exit 1; }

. scripts/fuzz-common.sh
fuzz_build "$OUT" fuzz/audiovideo_fuzz.cpp audiovideo_fuzz

# Seeds: short files with tags, cut to the first 16 KiB (the headers).
S="$OUT/seeds"
if [ ! -f "$S/a.webm" ]; then
  TAGS=(-metadata title=Title -metadata artist=Artist -metadata album=Album -metadata track=3/12
        -metadata disc=1/2 -metadata date=2019 -metadata genre=Rock)
  SINE=(-f lavfi -i sine=duration=0.1)
  PIC=(-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2)
  ff() { ffmpeg -v error -y "$@"; }
  ff "${SINE[@]}" "${TAGS[@]}" -id3v2_version 3 "$S/v23.mp3"
  ff "${SINE[@]}" "${TAGS[@]}" -id3v2_version 4 "$S/v24.mp3"
  ff "${SINE[@]}" "${TAGS[@]}" "$S/a.flac"
  ff "${SINE[@]}" "${TAGS[@]}" -write_id3v2 1 "$S/a.aiff"
  ff "${SINE[@]}" "${TAGS[@]}" -c:a libvorbis "$S/a.ogg"
  ff "${SINE[@]}" "${TAGS[@]}" -c:a libopus "$S/a.opus"
  ff "${PIC[@]}" "${TAGS[@]}" -c:v libtheora "$S/a.ogv"
  ff "${PIC[@]}" "${SINE[@]}" "${TAGS[@]}" -c:v mpeg4 -c:a aac -shortest "$S/a.mkv"
  ff "${PIC[@]}" "${SINE[@]}" "${TAGS[@]}" -c:v libvpx-vp9 -c:a libopus -shortest "$S/a.webm"
  ff "${PIC[@]}" -c:v mpeg2video -f mpeg2video "$S/a.m2v"
  ff "${PIC[@]}" -c:v libvpx "$S/a.ivf"
  for f in "$S"/*; do truncate -s '<16384' "$f"; done
fi

cat > "$OUT/av.dict" <<'DICT'
"ID3\x03\x00"
"ID3\x04\x00"
"TIT2"
"TYER"
"TCON"
"COMM"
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
DICT

fuzz_run "$OUT" audiovideo_fuzz av.dict "$SECONDS_TO_RUN" "$JOBS"
