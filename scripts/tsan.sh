#!/usr/bin/env bash
# Builds the metadata test program with ThreadSanitizer in build-tsan/ (it cannot be
# combined with AddressSanitizer) and runs its test of every reader on all worker threads
# at once, where any report fails. Only the C++ code is instrumented; QuickJS (C) is not.
#
#   scripts/tsan.sh            (TSAN_BUILD_DIR, QUICKJS_DIR and JOBS may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="${TSAN_BUILD_DIR:-$ROOT/build-tsan}"
QJS="${QUICKJS_DIR:-$ROOT/.deps/package/deps/quickjs_2021_03_27}"
JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=ThreadSanitize -DMORV_STATIC_CONSOLE=OFF \
  -DCMAKE_CXX_FLAGS_THREADSANITIZE="-O1 -g -DNDEBUG -fsanitize=thread" -DCMAKE_C_FLAGS_THREADSANITIZE="-O1 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DQUICKJS_DIR="$QJS" "${LAUNCHER[@]}" >/dev/null
cmake --build "$OUT" -j"$JOBS" --target test_metadata
TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$ROOT/scripts/tsan.supp ${TSAN_OPTIONS:-}" LC_ALL=C.UTF-8 \
  "$OUT/bin/test_metadata" --gtest_filter='ConcurrentRead.*'
