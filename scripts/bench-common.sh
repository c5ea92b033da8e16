# Shared part of the benchmark scripts (sourced from the repository root, after
# ROOT is set): the morvc program of BUILD_DIR (built when missing), the work
# folder, tool checks and the timing helpers.
#
#   bench_work NAME [folder]   sets WORK: the folder given, else NAME under /dev/shm (or /tmp)
#   need_tools TOOL...         ends the script when a tool cannot be found
#   now, elapsed T0 T1, best TIME...   seconds, a difference, the smallest of several

BUILD_DIR="${BUILD_DIR:-build}"
MORVC="$ROOT/$BUILD_DIR/bin/morvc"
if [ ! -x "$MORVC" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$BUILD_DIR" morvc
fi

bench_work() {
  local default
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then default="/dev/shm/$1"; else default="/tmp/$1"; fi
  WORK="${2:-$default}"
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
