#!/usr/bin/env bash
# Builds the widget tests with AddressSanitizer into build-asan/ and runs the item-view
# tests (the views hold items they do not own).
#   scripts/asan-views.sh [gtest filter]   (default: the view, cache, dialog and command tests)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="${BUILD_DIR:-$ROOT/build-asan}"
FILTER="${1:-ItemView*:ItemList*:ItemThumbnail*:ThumbnailCache*:ColumnsDialog*}"
QJS_SRC="$ROOT/.deps/package/deps/quickjs_2021_03_27"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUICKJS_DIR="$QJS_SRC" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-fsanitize=address -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build "$BUILD" -j"${JOBS:-4}" --target test_gui
# Qt and fontconfig keep caches for the process's life: leaks are not what this checks.
LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
  "$BUILD/bin/test_gui" --gtest_filter="$FILTER"
