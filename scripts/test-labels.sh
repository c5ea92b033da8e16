#!/usr/bin/env bash
# Lists the tests whose labels do not say what they need (tests/TestLabels.cmake): tests
# that start an outside program (exiftool, ffmpeg, ImageMagick ...) without the label
# "tools", and tests that run longer than SLOW seconds (default 5) without "slow". Runs the
# suite of BUILD_DIR (default build) once, each outside program behind a wrapper that notes
# which test started it.
#   scripts/test-labels.sh [ctest arguments, e.g. -R test_metadata]   (JOBS: ctest jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD_DIR:-build}"
SLOW="${SLOW:-5}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/bin"
TOOLS=(exiftool ffmpeg ffprobe convert magick identify composite montage gs qpdf pdftotext
  pdfinfo pdftoppm exiv2 python3 openssl x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++
  i686-w64-mingw32-gcc i686-w64-mingw32-g++ xvfb-run Xvfb import xwininfo flac lame sox
  update-mime-database update-desktop-database xdg-mime xdg-open gio zip unzip file)
for tool in "${TOOLS[@]}"; do
  real=$(command -v "$tool" 2>/dev/null) || continue
  # The test is the nearest ancestor with a --gtest_filter argument, else the tool's parent.
  cat > "$WORK/bin/$tool" <<EOF
#!/bin/sh
p=\$PPID
while [ "\${p:-1}" -gt 1 ]; do
  f=\$(tr '\0' '\n' < /proc/\$p/cmdline 2>/dev/null | sed -n 's/^--gtest_filter=//p')
  if [ -n "\$f" ]; then echo "\$f $tool" >> "$WORK/started"; break; fi
  p=\$(sed -n 's/^PPid:[[:space:]]*//p' /proc/\$p/status 2>/dev/null)
done
exec "$real" "\$@"
EOF
  chmod +x "$WORK/bin/$tool"
done
touch "$WORK/started"
PATH="$WORK/bin:$PATH" LC_ALL=C.UTF-8 ctest --test-dir "$BUILD" -j"${JOBS:-$(nproc)}" \
  --output-junit "$WORK/times.xml" "$@" >"$WORK/ctest.log" 2>&1 || true
ctest --test-dir "$BUILD" --show-only=json-v1 "$@" > "$WORK/tests.json"
python3 - "$WORK" "$SLOW" <<'PY'
import json, sys, xml.etree.ElementTree as ET
work, slow = sys.argv[1], float(sys.argv[2])
labels, filt = {}, {}
for t in json.load(open(work + "/tests.json"))["tests"]:
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    labels[t["name"]] = set(props.get("LABELS", []))
    for arg in t.get("command", []):
        if arg.startswith("--gtest_filter="):
            filt[arg[len("--gtest_filter="):]] = t["name"]
started = {}
for line in open(work + "/started"):
    f, tool = line.split()
    name = filt.get(f, f)
    started.setdefault(name, set()).add(tool)
times = {c.get("name"): float(c.get("time", 0)) for c in ET.parse(work + "/times.xml").iter("testcase")}
bad = 0
for name, tools in sorted(started.items()):
    if "tools" not in labels.get(name, set()):
        print("needs tools: %s (starts %s)" % (name, " ".join(sorted(tools)))); bad += 1
for name, secs in sorted(times.items()):
    if secs > slow and "slow" not in labels.get(name, set()):
        print("needs slow: %s (%.1f s)" % (name, secs)); bad += 1
print("%d tests to label" % bad if bad else "every test's labels fit")
PY
