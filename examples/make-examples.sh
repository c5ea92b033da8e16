#!/usr/bin/env bash
# Makes the example folders that the method lists in examples/ work on:
#   examples/make-examples.sh [target folder]      (default: the folder of this script)
# Each folder is made anew. Needs ImageMagick, ExifTool, ffmpeg and Perl with Archive::Zip
# (scripts/setup.sh installs them).
set -euo pipefail

out="${1:-$(cd "$(dirname "$0")" && pwd)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

fresh() { rm -rf "${out:?}/$1"; mkdir -p "$out/$1"; }

# 1. Photos with EXIF dates: three taken on one day, two on the next.
fresh camera
photo() {  # name, date taken
  convert -size 16x16 xc:gray "$out/camera/$1"
  exiftool -q -overwrite_original -DateTimeOriginal="$2" -CreateDate="$2" "$out/camera/$1"
}
photo DSC_0417.jpg "2024:07:14 09:12:05"
photo DSC_0418.jpg "2024:07:14 11:40:51"
photo DSC_0423.jpg "2024:07:14 18:03:27"
photo DSC_0502.jpg "2024:07:15 08:55:10"
photo DSC_0503.jpg "2024:07:15 09:01:44"

# 2. Music files with ID3 tags.
fresh music
song() {  # name, artist, title, album
  ffmpeg -v error -f lavfi -i anullsrc=r=8000:cl=mono -t 0.3 -c:a libmp3lame -b:a 8k \
    -id3v2_version 3 -metadata artist="$2" -metadata title="$3" -metadata album="$4" \
    "$out/music/$1"
}
song track01.mp3 "The Examples" "First Light" "Test Tones"
song track02.mp3 "The Examples" "Quiet Hours" "Test Tones"
song "AUDIO 7.mp3" "Nora Sample" "Slow River" "Demo Reel"
# A recording without tags.
ffmpeg -v error -f lavfi -i anullsrc=r=8000:cl=mono -t 0.3 -c:a libmp3lame -b:a 8k "$out/music/voice memo.mp3"

# 3. Documents with a title in their properties.
fresh documents
pdf() {  # name, title
  local f="$out/documents/$1" body offsets=() o
  local objs=("<< /Type /Catalog /Pages 2 0 R >>"
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"
              "<< /Title ($2) /Author (Morvane examples) >>")
  body="%PDF-1.4"$'\n'
  for i in "${!objs[@]}"; do
    offsets+=("${#body}")
    body+="$((i + 1)) 0 obj"$'\n'"${objs[$i]}"$'\n'"endobj"$'\n'
  done
  o=${#body}
  body+="xref"$'\n'"0 5"$'\n'"0000000000 65535 f "$'\n'
  for x in "${offsets[@]}"; do body+="$(printf '%010d 00000 n ' "$x")"$'\n'; done
  body+="trailer"$'\n'"<< /Size 5 /Root 1 0 R /Info 4 0 R >>"$'\n'"startxref"$'\n'"$o"$'\n'"%%EOF"$'\n'
  printf '%s' "$body" >"$f"
}
pdf scan_20240301.pdf "Annual Report 2023"
pdf download.pdf "Tenancy Agreement"
perl -MArchive::Zip=:ERROR_CODES -e '
  my ($file, $title) = @ARGV;
  my $zip = Archive::Zip->new;
  $zip->addString(q{<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>}, "[Content_Types].xml");
  $zip->addString(qq{<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>$title</dc:title><dc:creator>Morvane examples</dc:creator></cp:coreProperties>}, "docProps/core.xml");
  $zip->writeToFileNamed($file) == AZ_OK or die "cannot write $file\n";
' "$out/documents/Document1.docx" "Meeting Minutes March"

# 4. Downloaded files with copy counters, site tags and underscores.
fresh downloads
for n in "holiday_photos [example.com].zip" "Invoice_2024-03 (1).pdf" "Invoice_2024-03 (2).pdf" \
         "setup_guide__v2 (copy).txt" "  trailing_space_ .txt"; do
  : >"$out/downloads/$n"
done

# 5. Scanned pages numbered without leading zeros.
fresh scans
for n in 1 2 3 9 10 11; do : >"$out/scans/page$n.txt"; done

# 6. Notes for the Script example.
fresh notes
printf 'a\n' >"$out/notes/Meeting Notes.txt"
printf 'ab\n' >"$out/notes/TODO list.txt"
printf 'abc\n' >"$out/notes/Ideas & Plans.txt"

echo "Example folders made in $out"
