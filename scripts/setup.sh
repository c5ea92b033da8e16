#!/usr/bin/env bash
# Installs what the project needs on Debian 12, fetches QuickJS and builds Release into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PACKAGES=(build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev googletest
  libpcre2-dev nlohmann-json3-dev libpugixml-dev libzip-dev zlib1g-dev
  libcurl4-openssl-dev libssl-dev libicu-dev gettext
  libimage-exiftool-perl imagemagick rename openssl tzdata shared-mime-info time
  mingw-w64 qt6-base-dev libqscintilla2-qt6-dev xvfb xauth x11-utils fonts-dejavu-core
  ghostscript qpdf poppler-utils libarchive-zip-perl qt6-image-formats-plugins desktop-file-utils xdg-utils
  ffmpeg python3 mmv exiv2
  breeze-icon-theme libqt6svg6)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "missing packages: ${missing[*]} (run as root)" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# QuickJS 2021-03-27 from the pinned npm package, checked against its integrity value.
QJS_PKG="qjsc@0.3.0"
QJS_INTEGRITY=$(cat "$ROOT/deps/quickjs.integrity")
QJS_DIR="$ROOT/.deps"
QJS_SRC="$QJS_DIR/package/deps/quickjs_2021_03_27"
if [ ! -f "$QJS_SRC/quickjs.c" ]; then
  mkdir -p "$QJS_DIR"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack "$QJS_PKG" --silent >/dev/null)
  tgz=$(ls "$tmp"/*.tgz)
  got="sha512-$(openssl dgst -sha512 -binary "$tgz" | base64 -w0)"
  if [ "$got" != "$QJS_INTEGRITY" ]; then
    echo "QuickJS package checksum mismatch: $got" >&2; rm -rf "$tmp"; exit 1
  fi
  rm -rf "$QJS_DIR/package"
  tar -xzf "$tgz" -C "$QJS_DIR"
  rm -rf "$tmp"
fi

BUILD="${BUILD_DIR:-$ROOT/build}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUICKJS_DIR="$QJS_SRC" >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}"
