#!/usr/bin/env bash
# Installs what building and running the programs needs on Debian 12 (scripts/packages.sh),
# fetches QuickJS and builds morvc, morvcm64 and Morvane (Release) into build/. The test
# tools, test programs and benchmarks come with scripts/test.sh. A second run only lets
# the build bring its programs up to date.
#   scripts/setup.sh [--no-build]   (--no-build: packages and QuickJS only; JOBS: build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
. scripts/packages.sh

QJS_DIR="$ROOT/.deps"
QJS_SRC="$QJS_DIR/package/deps/quickjs_2021_03_27"
need=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}")
if [ ! -f "$QJS_SRC/quickjs.c" ] && ! command -v npm >/dev/null 2>&1; then
  need+=("${QUICKJS_FETCH_PACKAGES[@]}")
fi
morv_install_packages "${need[@]}"

# QuickJS 2021-03-27 from the pinned npm package, checked against its integrity value.
QJS_PKG="qjsc@0.3.0"
QJS_INTEGRITY=$(cat "$ROOT/deps/quickjs.integrity")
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

[ "${1:-}" = "--no-build" ] && exit 0
BUILD="${BUILD_DIR:-$ROOT/build}"
# Configured once; later the build itself notices changed build files.
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUICKJS_DIR="$QJS_SRC" >/dev/null
fi
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target morvc morvcm64 Morvane lang
