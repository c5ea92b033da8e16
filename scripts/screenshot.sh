#!/usr/bin/env bash
# Starts Morvane under a virtual X server with a throwaway home and data folders, waits
# until its window is mapped, saves a PNG of the screen and ends Morvane.
# Usage: scripts/screenshot.sh [output.png] [colormode] [file...]
#   (default build/screenshot.png, auto; the files are added to the list at start)
# MORVANE_METHODS=list.morv shows that method list; MORVANE_SCREEN=WxH sets the screen size.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="${1:-$ROOT/build/screenshot.png}"
MODE="${2:-auto}"
shift $(( $# < 2 ? $# : 2 ))
BIN="${MORVANE_BIN:-$ROOT/build/bin/Morvane}"
[ -x "$BIN" ] || { echo "no program at $BIN (build first)" >&2; exit 1; }
case "$OUT" in /*) ;; *) OUT="$ROOT/$OUT" ;; esac

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
DATA="$XDG_DATA_HOME/Quorbel/Morvane 4/Data"
mkdir -p "$DATA"
# Language and usage choice made: no first-use dialog.
cat > "$DATA/config.json" <<JSON
{
  "language": "en",
  "program.analytics": "false",
  "main.checkforupdates": false,
  "colormode": "$MODE",
  "windowsizes": {"MorvMain": {"width": 1180, "height": 720, "left": 10, "top": 10}}
}
JSON

# A method list to show, when one is given.
if [ -n "${MORVANE_METHODS:-}" ]; then cp "$MORVANE_METHODS" "$DATA/methods.morv"; fi
printf '%s\0' "$@" > "$WORK/files"

cat > "$WORK/shot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
files=()
while IFS= read -r -d '' f; do [ -n "$f" ] && files+=("$f"); done < "$WORK/files"
"$BIN" "${files[@]}" >"$WORK/morvane.log" 2>&1 &
pid=$!
id=""
shown=""
for _ in $(seq 1 600); do  # up to 60 s: a loaded machine starts it slowly
  if xwininfo -root -tree 2>/dev/null | grep -q '"Morvane 4.25'; then
    id=$(xwininfo -root -tree | grep '"Morvane 4.25' | head -1 | awk '{print $1}')
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then shown=1; break; fi
  fi
  kill -0 "$pid" 2>/dev/null || { echo "Morvane ended early:" >&2; cat "$WORK/morvane.log" >&2; exit 1; }
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "Morvane's window was not shown within 60 s:" >&2; cat "$WORK/morvane.log" >&2
  kill "$pid" 2>/dev/null || true; exit 1
fi
sleep 1
import -window root "$OUT"
# The window system shows the window's own title, nothing added to it.
title=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
kill "$pid"
wait "$pid" 2>/dev/null || true
if [ "$title" != "Morvane 4.25" ]; then echo "window title: \"$title\"" >&2; exit 1; fi
INNER
chmod +x "$WORK/shot.sh"
# Under the virtual X server, whatever platform the caller chose.
export QT_QPA_PLATFORM=xcb
export BIN OUT WORK
xvfb-run -a -n $((100 + $$ % 4000)) -s "-screen 0 ${MORVANE_SCREEN:-1200x740}x24" "$WORK/shot.sh"
echo "$OUT"
