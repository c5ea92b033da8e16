#!/usr/bin/env bash
# A tour of the window under Xvfb: one PNG per state worth looking at (panels on the right,
# the palette, dialogs, batch mode Move, thumbnails, update notice, menus, dark mode, menu
# sizing, German...), each at the default size (screen 1280x800, window 1200x780) and
# maximised (screen 1920x1080), in light and dark mode. Every shot starts Morvane afresh with
# a throwaway home and its own config.json, so the same tour runs against any build.
#
# Usage: scripts/screenshot-tour.sh OUTDIR [SHOT-REGEX]   (a regex retakes only those shots)
#   MORVANE_BIN=path/to/Morvane    the program to tour (default build/bin/Morvane)
#   TOUR_MODES="light dark"        colour modes;  TOUR_SIZES="default max"  sizes
# Writes OUTDIR/<shot>-<size>-<mode>.png, OUTDIR/<shot>-<size>-<mode>.txt (the titles of the
# windows on screen) and OUTDIR/index.txt (one line per shot: what it shows).
#
# Needs Xvfb, ImageMagick's import and convert, exiftool, xwininfo, python3 and xdotool.
# xdotool presses the keys and clicks the places no setting reaches; it is not one of the
# project's packages (install it yourself: apt-get install xdotool). Most states come from
# config.json, the method list or the palette (Ctrl+P, typed name, Return); the mouse is
# needed for the toolbar pop-up (01a), the Thumbnails button (05), a header (06d), a list
# row (the details, preview, GPS, F2 and list-menu shots select beach_photo.jpg by a click),
# the details' Group box and grid menu (06f), the folder tree's menu (06g), the method's {if}
# button (09d), the super-compact Options button (11) and "Show at start" (17). The places
# are offsets from the window's corner that hold for both sizes (the side panels keep their
# width when maximised).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUTDIR="${1:?usage: scripts/screenshot-tour.sh OUTDIR [SHOT-REGEX]}"
FILTER="${2:-.}"
case "$OUTDIR" in /*) ;; *) OUTDIR="$ROOT/$OUTDIR" ;; esac
BIN="${MORVANE_BIN:-$ROOT/build/bin/Morvane}"
[ -x "$BIN" ] || { echo "no program at $BIN (build first)" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo import convert exiftool python3; do
    command -v "$tool" >/dev/null || { echo "the tour needs $tool (not found)" >&2; exit 1; }
done
mkdir -p "$OUTDIR"
# Under the virtual X server, whatever platform the caller chose.
export QT_QPA_PLATFORM=xcb
TOUR=$(mktemp -d)
XPID=""
MPID=""
cleanup() {
    [ -n "$MPID" ] && kill "$MPID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
    rm -rf "$TOUR"
}
trap cleanup EXIT

# ---- The files shown in the list ------------------------------------------------------------
FILES="$TOUR/files"
mkdir -p "$FILES/sub"
convert -size 640x480 gradient:skyblue-navy "$FILES/beach_photo.jpg"
exiftool -q -overwrite_original -DateTimeOriginal="2024:07:14 10:20:30" -Make=Canon -Model="EOS 80D" \
    -GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E "$FILES/beach_photo.jpg"
convert -seed 7 -size 400x300 plasma:fractal "$FILES/holiday-2024.png" 2>/dev/null ||
    convert -size 400x300 gradient:orange-red "$FILES/holiday-2024.png"
printf 'Notes for the trip\n' > "$FILES/travel notes.txt"
printf '<html><body>x</body></html>\n' > "$FILES/index.html"
printf '%%PDF-1.4\n%%EOF\n' > "$FILES/invoice_0042.pdf"
printf 'a,b\n1,2\n' > "$FILES/budget.csv"
printf '#!/bin/sh\necho hi\n' > "$FILES/backup.sh"
tar -czf "$FILES/archive.tar.gz" -C "$FILES" "travel notes.txt"
if command -v ffmpeg >/dev/null; then
    ffmpeg -loglevel quiet -f lavfi -i "sine=frequency=440:duration=1" "$FILES/song.mp3" || true
fi
LISTFILES=("$FILES"/*.*)

# Method lists: one method, the same with pair renaming on, and batch mode Move into sub/<Ext>.
cat > "$TOUR/one-method.morv" <<'JSON'
{"type": "preset", "program": "Morvane 4.25", "version": 4250000, "batchmode": "rename",
 "pairrename": false, "namecollision.rule": "fail",
 "methods": [{"methodname": "newcase", "active": true, "newcasetype": "lower",
              "newcaselocation": "all", "applyto": "name"}]}
JSON
sed 's/"pairrename": false/"pairrename": true/' "$TOUR/one-method.morv" > "$TOUR/pair.morv"
cat > "$TOUR/move.morv" <<'JSON'
{"type": "preset", "program": "Morvane 4.25", "version": 4250000, "batchmode": "move",
 "outputfolder": "sub/<Ext>", "pairrename": false, "namecollision.rule": "fail",
 "methods": [{"methodname": "newcase", "active": true, "newcasetype": "lower",
              "newcaselocation": "all", "applyto": "name"}]}
JSON

# ---- One session ------------------------------------------------------------------------------
# Per shot: EXTRA (more config lines), METHODS (a method list), ARGS (one command-line argument),
# NOFILES (an empty list),
# WAITFOR (title of the first window to wait for), NOCFG (no language choice: first use).
SCREEN_W=0 SCREEN_H=0 SIZE="" MODE=""

main_window() {  # the main window's id, once it is mapped
    xdotool search --onlyvisible --name '^Morvane 4\.25' 2>/dev/null | head -1
}

wait_title() {  # wait_title REGEX [seconds]: id of a visible window whose title matches
    local re="$1" n=$(( ${2:-20} * 10 )) id
    for _ in $(seq 1 "$n"); do
        id=$(xdotool search --onlyvisible --name "$re" 2>/dev/null | tail -1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        kill -0 "$MPID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

wait_new_window() {  # a visible window other than the main one appears
    local main n=$(( ${1:-15} * 10 )) id
    main=$(main_window)
    for _ in $(seq 1 "$n"); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            [ "$id" = "$main" ] && continue
            [ -n "$(xdotool getwindowname "$id" 2>/dev/null)" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Keys go to the window that has the focus; without a window manager it is set here.
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null; sleep 0.3; }
keys() { xdotool key --delay 80 "$@"; sleep 0.4; }
typetext() { xdotool type --delay 40 "$1"; sleep 0.4; }
# click_rel WIN X Y [BUTTON]: X, Y from the window's top-left (negative: from its right/bottom).
click_rel() {
    local win="$1" x="$2" y="$3" b="${4:-1}" gx gy gw gh
    eval "$(xdotool getwindowgeometry --shell "$win" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G\1=/p')"
    gx=$GX gy=$GY gw=$GWIDTH gh=$GHEIGHT
    (( x < 0 )) && x=$(( gw + x ))
    (( y < 0 )) && y=$(( gh + y ))
    xdotool mousemove --sync $(( gx + x )) $(( gy + y )) click "$b"
    sleep 0.5
}
palette() {  # run a command of the palette by its caption
    local main; main=$(main_window)
    focus "$main"
    keys ctrl+p
    typetext "$1"
    keys Return
}
# Selects the list's third row (beach_photo.jpg: a picture with GPS and date tags): a click
# gives the list the focus, the keys pick the row whatever the height of the bars above it.
select_first_item() {
    local main; main=$(main_window)
    focus "$main"
    click_rel "$main" 500 188
    keys ctrl+Home Down Down
}

session() {  # session SHOT ACTION
    local shot="$1" action="$2"
    local out="$OUTDIR/$shot-$SIZE-$MODE"
    local work="$TOUR/s"
    rm -rf "$work"
    export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    local data="$XDG_DATA_HOME/Quorbel/Morvane 4/Data"
    DATA="$data" NOTE="$work/note"
    mkdir -p "$data"
    local win
    if [ "$SIZE" = max ]; then
        win="\"MorvMain\": {\"width\": $SCREEN_W, \"height\": $SCREEN_H, \"left\": 0, \"top\": 0, \"maximized\": true}"
    else
        win="\"MorvMain\": {\"width\": ${WINW:-1200}, \"height\": 780, \"left\": 10, \"top\": 10}"
    fi
    # The language and usage choice made (no first-use dialog), unless the shot sets them.
    local choice='"language": "en", "program.analytics": "false",'
    [[ "${EXTRA:-}" == *'"language"'* ]] && choice='"program.analytics": "false",'
    [ -n "${NOCFG:-}" ] && choice=''
    cat > "$data/config.json" <<JSON
{
  $choice
  ${EXTRA:-}
  "main.checkforupdates": ${UPDATES:-false},
  "update.host": "",
  "colormode": "$MODE",
  "windowsizes": {$win}
}
JSON
    [ -n "${METHODS:-}" ] && cp "$METHODS" "$data/methods.morv"
    if [ -n "${UPDATES:-}" ]; then
        # A stored answer of today: the notice shows without asking the server.
        local now; now=$(python3 -c 'import time; print(time.time()/86400 + 25569)')
        printf '[update]\nclient=tour\ntime=%s\ncurrentversion=4250000\nhas_update=1\nnewversion=4.26\n' "$now" > "$data/update"
    fi
    local args=()
    if [ -n "${NOFILES:-}" ]; then args=(); elif [ -n "${ARGS:-}" ]; then args=("$ARGS"); else args=("${LISTFILES[@]}"); fi
    "$BIN" "${args[@]}" >"$work/morvane.log" 2>&1 &
    MPID=$!
    local first ok=1
    if ! first=$(wait_title "${WAITFOR:-^Morvane 4\.25}" 40); then
        echo "  $shot: no window \"${WAITFOR:-Morvane 4.25}\"" >&2
        sed 's/^/    /' "$work/morvane.log" >&2
        ok=0
    else
        sleep "${SETTLE:-1.5}"
        [ -n "$action" ] && $action "$first"
        sleep 0.8
    fi
    import -window root "$out.png" 2>/dev/null
    {
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            # A tab in a title (a menu entry's shortcut) is written as <TAB>.
            printf '%s\n' "$(xdotool getwindowname "$id" 2>/dev/null | sed 's/\t/<TAB>/g')"
        done
    } | sort -u | grep -v '^$' > "$out.txt"
    [ -f "$NOTE" ] && cat "$NOTE" >> "$out.txt"
    kill "$MPID" 2>/dev/null
    for _ in $(seq 1 30); do kill -0 "$MPID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$MPID" 2>/dev/null
    wait "$MPID" 2>/dev/null
    MPID=""
    [ "$ok" = 1 ] && echo "  $out.png" || echo "  $out.png (window missing)"
}

# ---- The shots ----------------------------------------------------------------------------------
# Each shot_X function sets its own variables in a subshell and calls session.
act_none() { :; }
act_select() { select_first_item; }

# 1: a panel moved to the right at run time (toolbar pop-up > Panel positions > Details > Right).
act_panel_right() {
    local main; main=$(main_window)
    focus "$main"
    click_rel "$main" 700 75 3
    keys Down Down Down Down Down Right Down Right Down Return
    sleep 1.5                            # the panel settles in its new column first
    select_first_item
    sleep 1
}
# 2: the palette open with a panel on the right.
act_palette() { local main; main=$(main_window); focus "$main"; keys ctrl+p; typetext "add"; }
# 3, 12, 16: Start Renaming (its Start button, its place, its default button).
act_start() { palette "Start batch"; wait_title '^Start Renaming' 10 >/dev/null; }
act_addfolder() { palette "Add > Add folders"; wait_new_window 10 >/dev/null; }
# 5: Thumbnails > List (the button's menu: Off, List, Grid).
act_thumbs_list() {
    local main; main=$(main_window)
    focus "$main"
    click_rel "$main" 448 103
    keys Down Down Return
    sleep 2
}
# 6: Details, GPS values, the sort arrow, an input dialog.
act_details() { palette "Show > Details"; select_first_item; sleep 1.5; }
act_gps() { select_first_item; palette "Tools > GPS Values"; wait_new_window 10 >/dev/null; sleep 1; }
act_sort() { local main; main=$(main_window); focus "$main"; click_rel "$main" 499 130; sleep 0.5; }
# 6: "Change Exiftool value..." (the last entry of the details' menu) on a metadata row.
act_exiftool_value() {
    act_details
    local main; main=$(main_window)
    click_rel "$main" 260 105          # the Group box: pick ExifTool's group by its name
    typetext Exif
    keys Return
    sleep 4
    click_rel "$main" 150 550 3          # a row well down: the writable tags (EXIF, GPS)
    keys Up Return
    wait_new_window 10 >/dev/null
}
# 6: "Add to favorites..." of the Folders panel's menu (Add selected, -, Add to favorites...).
act_add_favorite() {
    palette "Show > Folders"
    local main; main=$(main_window)
    sleep 1
    click_rel "$main" 160 97             # the tree's first row
    click_rel "$main" 160 97 3
    keys Down Down Return
    wait_new_window 10 >/dev/null
}
# 16: Return in First use: the dialog closes (and the main window follows) when OK is its default.
act_return() { local d; d=$(wait_new_window 5 || xdotool search --onlyvisible --name '.' | head -1); focus "$d"; keys Return; sleep 2; }
# 17: "Show at start" unticked: what config.json holds at once, before the program ends.
act_show_at_start() {
    local main; main=$(main_window)
    focus "$main"
    click_rel "$main" 568 -71
    sleep 1
    echo "config.json now: $(grep -o '"main.helpgettingstarted": *[a-z]*' "$DATA/config.json" || echo 'no main.helpgettingstarted')" > "$NOTE"
}
# 15: the F2 dialog's title.
act_f2() { select_first_item; keys F2; wait_new_window 10 >/dev/null; }
# 8: a menu with its icons (the list's menu), the More menu.
act_listmenu() { select_first_item; local main; main=$(main_window); click_rel "$main" 500 188 3; sleep 0.5; }
# 9: preview links, the condition dialog with no condition.
act_preview() { palette "Show > Preview"; select_first_item; sleep 1.5; }
# (the method's {if} button; the list's "Mark by condition" opens no dialog on some builds)
act_condition() {
    local main; main=$(main_window)
    focus "$main"
    click_rel "$main" 340 160
    wait_new_window 10 >/dev/null
}
# 11: the super-compact Options menu.
act_options_menu() { local main; main=$(main_window); focus "$main"; click_rel "$main" 516 31; sleep 0.5; }
# 13, 19: Settings.
# (the Program menu's first entry: the same keys in every language)
act_settings() { local main; main=$(main_window); focus "$main"; keys alt+p; keys Return; wait_new_window 10 >/dev/null; sleep 0.5; }
act_settings_env() { act_settings; keys ctrl+shift+Tab; }
act_about() { palette "Help > About"; wait_new_window 10 >/dev/null; }
# 16: Return in About: the dialog closes when OK is its default button.
act_about_return() { act_about; local d; d=$(wait_new_window 5) && focus "$d"; keys Return; sleep 0.8; }
# 16: Export opens with the file name field focused: typed text lands there.
act_export() { palette "List > Export"; local d; d=$(wait_new_window 10) && focus "$d"; typetext "typed-here"; }

SHOTS=(
  "01a-panel-right-runtime|1: Details moved to the right at run time, shown|act_panel_right|"
  "01b-panel-right-config|1: Details on the right from config.json (as after a restart)|act_details|\"main.panellocation.fileinfo\": \"right\","
  "02-palette-right-panel|2: command palette open, typed \"add\", Details on the right|act_palette|\"main.panellocation.fileinfo\": \"right\","
  "03a-start-renaming|3, 12, 16: Start Renaming dialog (place, bold Start, default button)|act_start|"
  "03b-add-folder|3: Add folder dialog (place)|act_addfolder|"
  "04-batch-move|4: batch mode Move, output folder sub/<Ext> in the bottom bar|act_none|"
  "04b-batch-move-1024|4: batch mode Move in a window 1024 px wide (default size only)|act_none|"
  "04c-batch-move-1024-german|4, 19: the same in German (longer captions in the bottom bar)|act_none|\"language\": \"de\","
  "05-thumbnails-list|5: Thumbnails > List view|act_thumbs_list|"
  "06a-update-notice|6: the update notice above the methods|act_none|"
  "06b-details|6: Details panel of the first file (Value header)|act_details|"
  "06c-gps-values|6: GPS Values dialog|act_gps|"
  "06d-sort-arrow|6: list sorted by Filename (sort arrow, headers to the right edge)|act_sort|"
  "06e-input-f2|6, 15: F2 input dialog (width, title without its key)|act_f2|"
  "06f-input-exiftool|6: Change Exiftool value input dialog (width, title)|act_exiftool_value|"
  "06g-input-favorite|6: Add to favorites input dialog of the Folders panel (width, title)|act_add_favorite|"
  "07-folder-on-command-line|7: a folder on the command line: the first windows shown|act_none|"
  "08a-main-icons|8, 14: main window with files (toolbar, method and item icons; title)|act_none|"
  "08b-list-menu|8: the list's menu with its icons|act_listmenu|"
  "09a-first-use|9, 16: first-use dialog (links, colours, default button)|act_none|"
  "09b-preview-links|9: Preview panel of the first file (name and folder links)|act_preview|"
  "09c-toggles-on|9: Pair renaming and Auto test on|act_none|"
  "09d-condition-dialog|9: the method's condition dialog ({if}) with its condition off|act_condition|"
  "10a-menu-normal|10: menu sizing Normal|act_none|\"main.menu.sizing\": \"normal\","
  "10b-menu-compact|10: menu sizing Compact|act_none|\"main.menu.sizing\": \"compact\","
  "11-supercompact-options|11: super-compact toolbar, Options menu open|act_options_menu|\"main.menu.sizing\": \"supercompact\","
  "13a-settings|14: Settings dialog, Program tab (title)|act_settings|"
  "13b-settings-environment|13: Settings dialog, Environment tab (Linux words)|act_settings_env|"
  "16a-about|14, 16: About dialog (title, default button)|act_about|"
  "16b-about-return|16: About after pressing Return (closed when OK is the default)|act_about_return|"
  "16d-first-use-return|16: First use after pressing Return (closed when OK is the default)|act_return|"
  "16c-export-typed|16: Export dialog after typing \"typed-here\" (where the text went)|act_export|"
  "17-show-at-start|17: Show at start clicked off; the .txt holds config.json's value right after|act_show_at_start|"
  "19a-german-main|19: German, main window|act_none|\"language\": \"de\","
  "19b-german-settings|19: German, Settings dialog|act_settings|\"language\": \"de\","
)

run_shot() {  # run_shot SHOT-LINE
    local name desc action extra
    IFS='|' read -r name desc action extra <<<"$1"
    (
        EXTRA="$extra" WINW="" ARGS="" NOFILES="" METHODS="" WAITFOR="" NOCFG="" UPDATES="" SETTLE=""
        case "$name" in
            03a-*|09d-*) METHODS="$TOUR/one-method.morv" ;;
            04-*) METHODS="$TOUR/move.morv" ;;
            04b-*|04c-*) [ "$SIZE" = max ] && exit 0; METHODS="$TOUR/move.morv"; WINW=1024 ;;
            06a-*) UPDATES=true ;;
            07-*) ARGS="$FILES"; WAITFOR='.'; SETTLE=0.3 ;;
            09a-*|16d-*) NOCFG=1; WAITFOR='^First use'; NOFILES=1 ;;
            17-*) NOFILES=1 ;;
            09c-*) METHODS="$TOUR/pair.morv" ;;
        esac
        session "$name" "$action"
    )
}

for size in ${TOUR_SIZES:-default max}; do
    if [ "$size" = max ]; then SCREEN_W=1920 SCREEN_H=1080; else SCREEN_W=1280 SCREEN_H=800; fi
    SIZE=$size
    disp=$(( 90 + RANDOM % 400 ))
    while [ -e "/tmp/.X$disp-lock" ]; do disp=$(( disp + 1 )); done
    Xvfb ":$disp" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp >/dev/null 2>&1 &
    XPID=$!
    export DISPLAY=":$disp"
    for _ in $(seq 1 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    for mode in ${TOUR_MODES:-light dark}; do
        MODE=$mode
        echo "$size ($SCREEN_W x $SCREEN_H), $mode:"
        for line in "${SHOTS[@]}"; do
            name=${line%%|*}
            [[ "$name" =~ $FILTER ]] || continue
            rm -f "$OUTDIR/$name-$size-$mode.png" "$OUTDIR/$name-$size-$mode.txt"
            run_shot "$line"
        done
    done
    kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; XPID=""
done
# The index covers every shot in OUTDIR, also those of earlier runs with another SHOT-REGEX.
for size in default max; do
    for mode in light dark; do
        for line in "${SHOTS[@]}"; do
            name=${line%%|*}
            [ -f "$OUTDIR/$name-$size-$mode.txt" ] || continue
            desc=$(cut -d'|' -f2 <<<"$line")
            echo "$name-$size-$mode.png	$desc	titles: $(paste -sd';' "$OUTDIR/$name-$size-$mode.txt")"
        done
    done
done > "$OUTDIR/index.txt"
echo "program: $BIN"
echo "wrote the shots, their window titles (.txt) and $OUTDIR/index.txt to $OUTDIR"
