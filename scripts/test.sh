#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: first the Release build in
# build/, then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (at -O1) in build-asan/, where any report fails its test. Each phase prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
. scripts/packages.sh

PHASES=()
phase_start=$(date +%s)
# Ends the phase that is running: prints its name and seconds.
phase_done() {
  local now; now=$(date +%s)
  PHASES+=("$1 $((now - phase_start)) s")
  echo "== phase: $1 $((now - phase_start)) s"
  phase_start=$now
}

# One apt run for every job's packages; setup.sh then finds them and fetches QuickJS.
all=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
[ -f "$ROOT/.deps/package/deps/quickjs_2021_03_27/quickjs.c" ] || command -v npm >/dev/null 2>&1 ||
  all+=("${QUICKJS_FETCH_PACKAGES[@]}")
morv_install_packages "${all[@]}"
scripts/setup.sh --no-build
phase_done "apt/setup"

QJS_SRC="$ROOT/.deps/package/deps/quickjs_2021_03_27"
JOBS=$(nproc)
# (Configured again: a build folder made by setup.sh before GoogleTest was there has no tests.)
cmake -S "$ROOT" -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUICKJS_DIR="$QJS_SRC" >/dev/null
cmake --build build -j"$JOBS"
phase_done "Release build"

export LC_ALL=C.UTF-8
ctest --test-dir build --output-on-failure -j"$JOBS"
phase_done "Release tests"

SAN="${SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
SAN_JOBS=$JOBS
[ "$SAN_JOBS" -gt 8 ] && SAN_JOBS=8  # the sanitized compiles need more memory each
cmake -S "$ROOT" -B "$SAN" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DMORV_SANITIZE=ON \
  -DCMAKE_C_FLAGS_SANITIZE="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -DNDEBUG" \
  -DQUICKJS_DIR="$QJS_SRC" >/dev/null
cmake --build "$SAN" -j"$SAN_JOBS"
phase_done "sanitizer build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$SAN" --output-on-failure -j"$JOBS"
phase_done "sanitizer tests"

scripts/tsan.sh
phase_done "thread-sanitizer tests"

echo "== phases: $(IFS=,; echo "${PHASES[*]}" | sed 's/,/, /g')"
