#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: first the Release build in
# build/, then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (at -O1) in build-asan/, where any report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
scripts/setup.sh
export LC_ALL=C.UTF-8
ctest --test-dir build --output-on-failure -j"$(nproc)"

SAN="${SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
JOBS=$(nproc)
[ "$JOBS" -gt 8 ] && JOBS=8  # the sanitized compiles need more memory each
cmake -S "$ROOT" -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DMORV_SANITIZE=ON \
  -DCMAKE_C_FLAGS_SANITIZE="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -DNDEBUG" \
  -DQUICKJS_DIR="$ROOT/.deps/package/deps/quickjs_2021_03_27" >/dev/null
cmake --build "$SAN" -j"$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$SAN" --output-on-failure -j"$(nproc)"
scripts/tsan.sh
