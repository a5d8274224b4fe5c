#!/usr/bin/env bash
# Takes docs/screenshot.png (or the file given) from the real window, as a user would see it: builds
# the program when needed, makes a temporary home folder and a folder of photos with near-duplicate
# copies (resized, re-encoded, cropped, copied; from Debian's mate-backgrounds, GPL-2+), then drives
# the program under a virtual X server with a window manager: answers the notice, creates a
# database, adds the folder, analyses, searches with the pictures fitted and selects a pair.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
photos=/usr/share/backgrounds/mate/nature

if [ "${QV_SCREENSHOT_INSIDE:-}" != 1 ]; then
    ./scripts/install-deps.sh mate-backgrounds
    ./scripts/build.sh
    export QV_SCREENSHOT_INSIDE=1
    exec tests/ui/smoke/WithXvfb.sh 1280x800x24 "$0" "$out"
fi

pid=""
wm=""
work=$(mktemp -d /tmp/qv.XXXXXX)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT

# A small library as a user's would hold it: the camera's photos, smaller copies from a phone,
# cropped edits and a backup with exact copies. Its own name is typed into the folder dialog, and
# xdotool types only plain ASCII reliably.
library=$work/Pictures
mkdir -p "$library/相机" "$library/手机" "$library/编辑" "$library/备份"
for photo in "$photos"/*.jpg; do
    name=$(basename "$photo" .jpg | tr '[:upper:]' '[:lower:]')
    convert "$photo" -resize 1600x -quality 90 "$library/相机/$name.jpg"
done
for name in dune ladybird storm garden twowings raindrops; do
    convert "$library/相机/$name.jpg" -resize 800x -quality 70 "$library/手机/$name.jpg"
done
for name in dune yellowflower aqua; do
    convert "$library/相机/$name.jpg" -gravity center -crop 94%x94%+0+0 +repage -quality 85 \
        "$library/编辑/${name}_edit.jpg"
done
cp "$library/相机/ladybird.jpg" "$library/相机/freshflower.jpg" "$library/备份/"

unset QT_QPA_PLATFORM XDG_DATA_HOME XDG_CONFIG_HOME
export QUORVANE_HOME=$work/home HOME=$work/user
mkdir "$HOME"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

FOCUS=windowactivate
. tests/ui/smoke/UserSteps.sh

# Waits until no window of a title is shown any more.
wait_gone() {
    for _ in $(seq 1 "${2:-100}"); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    echo "the window $1 stays open" >&2
    return 1
}

# Types a name into the file name field of a file dialog and presses Enter; once more when the
# field's completion list took the first Enter.
type_into_dialog() {
    local dialog
    dialog=$(wait_window "$1") || { echo "no dialog $1"; exit 1; }
    xdotool "$FOCUS" --sync "$dialog"
    xdotool type --delay 30 "$2"
    sleep 0.5
    for _ in 1 2 3; do
        xdotool key Return
        wait_gone "$1" 10 2>/dev/null && return 0
    done
    echo "the dialog $1 stays open"
    exit 1
}

# Chooses an entry of a menu of the menu bar by keys: the menu's shortcut, then the keys given.
menu() {
    xdotool "$FOCUS" --sync "$main" key "$1"
    sleep 0.4
    shift
    for key; do
        xdotool key "$key"
        sleep 0.2
    done
}

./build/src/ui/quorvane &
pid=$!
main=$(answer_notice) || exit 1
xdotool windowsize --sync "$main" 1040 680
xdotool windowmove --sync "$main" 60 40
sleep 0.5

# Databases menu: new / open a database, typed as a new name in the home folder.
menu alt+d Down Down Return
type_into_dialog '^新建 / 打开数据库\.$' photos

# Databases menu: add the folder of photos (it comes as a standard folder with its subfolders).
menu alt+d Down Down Down Down Down Return
type_into_dialog '^添加文件夹到数据库' "$library"

# Databases menu: analyse; the database is written when the analysis of all databases ends.
menu alt+d Return
for _ in $(seq 1 300); do
    [ -f "$QUORVANE_HOME/photos.qdb" ] && break
    sleep 0.2
done
[ -f "$QUORVANE_HOME/photos.qdb" ] || { echo "the analysis did not end"; exit 1; }

# View menu: the duplicate page; its own menu (next to View): pictures fitted, then the search.
menu alt+v Down Return
menu alt+v Right Up Right Return
menu alt+v Right Return
summary=$(wait_window '^信息$') || { echo "no search summary"; exit 1; }
xdotool "$FOCUS" --sync "$summary" key Return
wait_gone '^信息$'

# The list's first row, then by keys the second group: its base beside its copy from the phone.
xdotool mousemove --window "$main" 500 91 click 1
sleep 0.3
for key in Down Down; do
    xdotool key "$key"
    sleep 0.2
done
xdotool mousemove 1279 799
sleep 2

import -frame -window "$main" "$work/shot.png"
mkdir -p "$(dirname "$out")"
# A palette of 256 colours keeps the file small; photos and text still read well.
convert "$work/shot.png" -colors 256 "png8:$out"

close_from_menu "$main"
wait_end
echo "$out"
