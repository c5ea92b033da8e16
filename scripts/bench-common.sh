# Shared by the bench-*.sh scripts that time morvc; sourced from the repository root.
#
#   bench_morvc NAME   sets ROOT, BUILD_DIR (default build), MORVC and DEFAULT_WORK
#                      (/dev/shm/morv-bench-NAME, else /tmp/morv-bench-NAME) and builds
#                      morvc when it is missing.
#   now, elapsed A B, best T...   wall-clock seconds, a difference, the smallest time.

bench_morvc() {
  ROOT=$(pwd)
  BUILD_DIR="${BUILD_DIR:-build}"
  MORVC="$ROOT/$BUILD_DIR/bin/morvc"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then DEFAULT_WORK=/dev/shm/morv-bench-$1; else DEFAULT_WORK=/tmp/morv-bench-$1; fi
  if [ ! -x "$MORVC" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$BUILD_DIR" morvc
  fi
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
