#!/usr/bin/env bash
# Start-up time and memory of the windowed program: Morvane runs on the offscreen platform
# until its window is shown and its start-up timer has run, then closes (and saves).
# Reports the median wall time of the whole process over RUNS runs and its largest
# resident size, with the outside tool's cache present and without it.
# Usage: scripts/bench-startup.sh [runs]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS="${1:-10}"
BIN="${MORVANE_BIN:-$ROOT/build/bin/Morvane}"
[ -x "$BIN" ] || { echo "no program at $BIN (build first)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
export QT_QPA_PLATFORM=offscreen MORVANE_QUIT_AFTER_STARTUP=1 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
DATA="$XDG_DATA_HOME/Quorbel/Morvane 4/Data"
mkdir -p "$DATA"

measure() {
  local label=$1 with_cache=$2
  local times=() rss=0
  for _ in $(seq 1 "$RUNS"); do
    printf '{"language": "en", "program.analytics": "false", "main.checkforupdates": false}\n' >"$DATA/config.json"
    if [ "$with_cache" = 1 ]; then
      printf '{"version": "12.57", "readable": [".jpg", ".png", ".mp4"], "writable": [".jpg"]}\n' >"$DATA/exiftool.json"
    else
      rm -f "$DATA/exiftool.json"
    fi
    local start end kb
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$WORK/rss" "$BIN" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
    kb=$(tail -1 "$WORK/rss")
    [ "$kb" -gt "$rss" ] && rss=$kb
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
  printf '%s: median %s ms over %s runs (min %s, max %s), max resident %d MB\n' "$label" "$median" "$RUNS" \
    "$(printf '%s\n' "${times[@]}" | sort -n | head -1)" "$(printf '%s\n' "${times[@]}" | sort -n | tail -1)" \
    $(( rss / 1024 ))
}

measure "with tool cache" 1
measure "without tool cache" 0
