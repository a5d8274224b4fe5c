#!/usr/bin/env bash
# Starts the program file under a virtual X server as a user would: answers the start-up notice,
# waits for the main window, closes it from its File menu and checks the files it wrote beside
# itself. Exits 77 (skipped) where there is no virtual X server or no xdotool.
set -euo pipefail
program=$1
if [ "${QV_SMOKE_INSIDE:-}" != 1 ]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "xvfb-run or xdotool missing"; exit 77; }
    export QV_SMOKE_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

pid=""
dir=$(mktemp -d)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
cp "$program" "$dir/quorvane"
unset QT_QPA_PLATFORM
"$dir/quorvane" &
pid=$!

# The window of a title once it is mapped, or nothing after about 20 seconds.
wait_window() {
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

notice=$(wait_window '^确认$') || { echo "no start-up notice"; exit 1; }
xdotool windowfocus --sync "$notice" key Return
main=$(wait_window '^Quorvane 2$') || { echo "no main window"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$main" key alt+f
sleep 0.3
xdotool key e
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end"
    exit 1
fi
wait "$pid"

grep -q '^dbcount=0' "$dir/default.twc" || { echo "catalog list not written"; exit 1; }
grep -q '^\[TfMain\]' "$dir/quorvane.ini" || { echo "settings not written"; exit 1; }
grep -q '^Visible=0' "$dir/quorvane.ini" || { echo "settings not written at the close"; exit 1; }
[ -f "$dir/quorvane.qvs" ] || { echo "ignore list not written"; exit 1; }
echo "smoke test passed"
