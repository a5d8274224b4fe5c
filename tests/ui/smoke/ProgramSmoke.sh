#!/usr/bin/env bash
# Starts the program file under a virtual X server as a user would: answers the start-up notice,
# waits for the main window, closes it from its File menu and checks the files it wrote in its
# home folder of a fresh user. Then installs the build (the second argument) and starts the
# installed program. Exits 77 (skipped) where there is no virtual X server, xdotool or strace.
set -euo pipefail
program=$1
build=$2
. "$(dirname "$0")/UnderXvfb.sh"
under_xvfb 1024x768x24 "xdotool strace" "$@"

pid=""
work=$(mktemp -d)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
dir=$work/program
mkdir "$dir"
cp "$program" "$dir/quorvane"
unset QT_QPA_PLATFORM QUORVANE_HOME
# A user who never ran the program: its files belong under the data folder.
export HOME=$work/user XDG_DATA_HOME=$work/user/data
mkdir "$HOME"
home=$XDG_DATA_HOME/quorvane
"$dir/quorvane" &
pid=$!

. "$(dirname "$0")/UserSteps.sh"

main=$(answer_notice) || exit 1
sleep 0.5
close_from_menu "$main"
wait_end

grep -q '^dbcount=0' "$home/default.twc" || { echo "catalog list not written"; exit 1; }
grep -q '^\[TfMain\]' "$home/quorvane.ini" || { echo "settings not written"; exit 1; }
grep -q '^Visible=0' "$home/quorvane.ini" || { echo "settings not written at the close"; exit 1; }
[ -f "$home/quorvane.qvs" ] || { echo "ignore list not written"; exit 1; }
[ "$(ls -A "$dir")" = quorvane ] || { echo "files written beside the program:" $(ls -A "$dir"); exit 1; }

# ---- Home folder and installed program: begin ----------------------------------------------

# Cancel on the notice of a fresh user writes none of the program's files anywhere.
rm -rf "$XDG_DATA_HOME"
"$dir/quorvane" &
pid=$!
notice=$(wait_window '^确认$') || { echo "no start-up notice"; exit 1; }
xdotool windowfocus --sync "$notice" key Escape
wait_end
[ -z "$(ls -A "$home" 2>/dev/null)" ] || { echo "files written after Cancel:" $(ls -A "$home"); exit 1; }
[ "$(ls -A "$dir")" = quorvane ] || { echo "files written beside the program after Cancel"; exit 1; }

# The installed program: its files, its desktop entry and its icon.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/quorvane" ] || { echo "program not installed"; exit 1; }
[ -s "$prefix/share/quorvane/old_assistant.txt" ] || { echo "assistant page not installed"; exit 1; }
entry=$prefix/share/applications/quorvane.desktop
[ -f "$entry" ] || { echo "desktop entry not installed"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || { echo "desktop entry not valid"; exit 1; }
fi
grep -q '^Icon=quorvane$' "$entry" || { echo "desktop entry names no icon"; exit 1; }
grep -q '^Name\[zh_CN\]=' "$entry" || { echo "desktop entry has no Chinese name"; exit 1; }
for size in 16 32 48 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quorvane.png
    # A PNG file whose header gives the size as its width and height.
    header=$(od -An -tx1 -j12 -N12 "$icon" 2>/dev/null | tr -d ' \n')
    [ "$header" = "$(printf '49484452%08x%08x' "$size" "$size")" ] || { echo "no $size pixel icon"; exit 1; }
done

# Started as the desktop starts it, with a folder of its own for its files: it finds its
# assistant page in its share folder and writes nothing into the prefix.
eval "command=($(sed -n 's/^Exec=//p' "$entry"))"
[ "${command[0]}" = "$prefix/bin/quorvane" ] || { echo "desktop entry starts ${command[0]}"; exit 1; }
portable=$work/portable
mkdir "$portable"
find "$prefix" | sort >"$work/installed"
(cd "$portable" && QUORVANE_HOME=. ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    exec strace -f -qq -e trace=openat -e signal=none -o "$work/opened" "${command[@]}") &
pid=$!
main=$(answer_notice " from the installed program") || exit 1
sleep 0.5
close_from_menu "$main"
wait_end
grep -q 'share/quorvane/old_assistant.txt", O_RDONLY[^=]*= [0-9]' "$work/opened" ||
    { echo "the installed program did not read its assistant page"; exit 1; }
for file in default.twc quorvane.ini quorvane.qvs; do
    [ -f "$portable/$file" ] || { echo "$file not written in QUORVANE_HOME"; exit 1; }
done
find "$prefix" | sort | cmp -s - "$work/installed" || { echo "files written into the prefix"; exit 1; }

# ---- Home folder and installed program: end ------------------------------------------------
echo "smoke test passed"
