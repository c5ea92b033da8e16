#!/usr/bin/env bash
# Times morvc against ExifTool and pdfinfo on documents: a test run (morvc -v) of
# New Name "<Title> - <PageCount>p" over PDF files written by Ghostscript and of
# New Name "<Creator>" over .docx files, beside "exiftool -fast '-testname<...'"
# with the same names, and beside one pdfinfo run per PDF file. The lists of old
# and new names of morvc and ExifTool must agree.
# Goals: morvc at least 30x faster than ExifTool, and 5x faster than pdfinfo.
#
#   scripts/bench-docs.sh [work folder]   (BUILD_DIR selects the build, default build;
#                                          COUNT the number of files of each kind,
#                                          default 2000; RUNS the repetitions of each
#                                          timing, default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
bench_morvc docs
COUNT="${COUNT:-2000}"
RUNS="${RUNS:-1}"
WORK="${1:-$DEFAULT_WORK}"

for tool in gs exiftool pdfinfo python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
perl -MArchive::Zip -e 1 2>/dev/null || { echo "ExifTool needs Archive::Zip (libarchive-zip-perl) for .docx" >&2; exit 1; }

export LC_ALL=C.UTF-8
rm -rf "$WORK"
mkdir -p "$WORK"
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/xdg"
PDFS="$WORK/pdf"
DOCS="$WORK/docx"

echo "== setup: $COUNT PDF files (1 to 4 pages, by Ghostscript) in $PDFS, $COUNT .docx files in $DOCS"
# One Ghostscript file per page count, titled "Report 000000"; the copies get their
# number patched in place (same length, so every offset in the file stays valid).
for pages in 1 2 3 4; do
  {
    echo '%!PS'
    for p in $(seq "$pages"); do
      echo "/Helvetica findfont 12 scalefont setfont 72 700 moveto (Page $p of the benchmark document) show showpage"
    done
    echo '[ /Title (Report 000000) /Author (Bench) /DOCINFO pdfmark'
  } >"$WORK/base$pages.ps"
  gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="$WORK/base$pages.pdf" "$WORK/base$pages.ps"
done
python3 - "$WORK" "$PDFS" "$DOCS" "$COUNT" <<'PY'
import os, sys, zipfile
work, pdfs, docs, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
os.makedirs(pdfs)
os.makedirs(docs)
bases = [open(os.path.join(work, "base%d.pdf" % n), "rb").read() for n in (1, 2, 3, 4)]
stamp = b"Report 000000"
for b in bases:
    if stamp not in b:
        sys.exit("the title is not in the Ghostscript file")
for i in range(count):
    data = bases[i % 4].replace(stamp, b"Report %06d" % (i + 1))
    with open(os.path.join(pdfs, "doc_%06d.pdf" % (i + 1)), "wb") as f:
        f.write(data)

types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
         '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
         '<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
app = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
       '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
       '<Application>Bench Writer</Application><Pages>1</Pages><Words>%d</Words></Properties>')
core = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Letter</dc:title>'
        '<dc:creator>Author %06d</dc:creator><cp:lastModifiedBy>Bench</cp:lastModifiedBy>'
        '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-15T10:30:00Z</dcterms:created></cp:coreProperties>')
body = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
        + '<w:p><w:r><w:t>Some words of the letter body.</w:t></w:r></w:p>' * 40 + '</w:body></w:document>')
for i in range(count):
    with zipfile.ZipFile(os.path.join(docs, "letter_%06d.docx" % (i + 1)), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("docProps/app.xml", app % (i + 1))
        z.writestr("docProps/core.xml", core % (i + 1))
        z.writestr("word/document.xml", body)
PY

method() {
  cat <<EOF
{
  "type": "preset",
  "batchmode": "rename",
  "namecollision.rule": "fail",
  "methods": [
    { "methodname": "newname", "active": true, "mask": "$1", "applyto": "name" }
  ]
}
EOF
}
method '<Title> - <PageCount>p' >"$WORK/pdf.morv"
method '<Creator>' >"$WORK/docx.morv"


# Warm the file-system caches for every program.
cat "$PDFS"/* "$DOCS"/* >/dev/null

echo "== test runs over $COUNT files of each kind (best of $RUNS)"
mp=() md=() ep=() ed=() pi=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  "$MORVC" -v -e "$WORK/pdf.morv" -p "$PDFS" >"$WORK/morvc-pdf.out" || true
  t1=$(now)
  "$MORVC" -v -e "$WORK/docx.morv" -p "$DOCS" >"$WORK/morvc-docx.out" || true
  t2=$(now)
  exiftool -fast '-testname<${Title} - ${PageCount}p.%e' "$PDFS"/*.pdf >"$WORK/exiftool-pdf.out" 2>&1
  t3=$(now)
  exiftool -fast '-testname<${Creator}.%e' "$DOCS"/*.docx >"$WORK/exiftool-docx.out" 2>&1
  t4=$(now)
  for f in "$PDFS"/*.pdf; do pdfinfo "$f"; done >"$WORK/pdfinfo.out"
  t5=$(now)
  mp+=("$(elapsed "$t0" "$t1")") md+=("$(elapsed "$t1" "$t2")")
  ep+=("$(elapsed "$t2" "$t3")") ed+=("$(elapsed "$t3" "$t4")") pi+=("$(elapsed "$t4" "$t5")")
  echo "morvc -v: PDF ${mp[-1]} s, docx ${md[-1]} s; exiftool -fast: PDF ${ep[-1]} s, docx ${ed[-1]} s; pdfinfo: ${pi[-1]} s"
done

# Both must name every file, and name it the same.
compare() {  # kind morvc-output exiftool-output
  grep -q '^OK: '"$COUNT"'$' "$2" || { echo "morvc did not test every $1 item" >&2; tail -5 "$2" >&2; exit 1; }
  sed -n 's|^Result: OK, ".*/\([^/"]*\)" -> ".*/\([^/"]*\)"$|\1 \2|p' "$2" | sort >"$WORK/$1.morvc.names"
  sed -n "s|^'.*/\([^/']*\)' --> '.*/\([^/']*\)'\$|\1 \2|p" "$3" | sort >"$WORK/$1.exiftool.names"
  [ "$(wc -l <"$WORK/$1.exiftool.names")" -eq "$COUNT" ] || { echo "exiftool named $(wc -l <"$WORK/$1.exiftool.names") $1 files" >&2; exit 1; }
  cmp -s "$WORK/$1.morvc.names" "$WORK/$1.exiftool.names" || {
    echo "morvc and exiftool disagree on the new $1 names:" >&2
    diff "$WORK/$1.morvc.names" "$WORK/$1.exiftool.names" | head -5 >&2
    exit 1
  }
  echo "both name all $COUNT $1 files alike (e.g. $(head -1 "$WORK/$1.morvc.names"))"
}
compare pdf "$WORK/morvc-pdf.out" "$WORK/exiftool-pdf.out"
compare docx "$WORK/morvc-docx.out" "$WORK/exiftool-docx.out"
[ "$(grep -c '^Pages:' "$WORK/pdfinfo.out")" -eq "$COUNT" ] || { echo "pdfinfo did not read every file" >&2; exit 1; }

echo "== result"
awk -v mp="$(best "${mp[@]}")" -v md="$(best "${md[@]}")" -v ep="$(best "${ep[@]}")" -v ed="$(best "${ed[@]}")" \
    -v pi="$(best "${pi[@]}")" -v n="$COUNT" 'BEGIN {
  printf "PDF, %d files: morvc %.3f s, exiftool -fast %.3f s, speed-up %.1fx (goal: at least 30x) %s\n", n, mp, ep, ep / mp, (ep >= 30 * mp ? "PASS" : "MISS")
  printf "PDF, %d files: morvc %.3f s, pdfinfo %.3f s, speed-up %.1fx (goal: at least 5x) %s\n", n, mp, pi, pi / mp, (pi >= 5 * mp ? "PASS" : "MISS")
  printf "docx, %d files: morvc %.3f s, exiftool -fast %.3f s, speed-up %.1fx (goal: at least 30x) %s\n", n, md, ed, ed / md, (ed >= 30 * md ? "PASS" : "MISS")
  printf "both, %d files: morvc %.3f s, exiftool -fast %.3f s, speed-up %.1fx (goal: at least 30x) %s\n", 2 * n, mp + md, ep + ed, (ep + ed) / (mp + md), (ep + ed >= 30 * (mp + md) ? "PASS" : "MISS")
}'
