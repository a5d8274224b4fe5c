#!/usr/bin/env bash
# Starts and closes the program file five times under a virtual X server with a window manager
# (openbox draws a title bar and borders, told to the program only once its window is up), as a
# user would: answers the start-up notice, closes the window from its File menu. The window must
# come back at the same place and size, and the databases panel at the same width, at every
# start, in the normal and in the maximised state; then six times closed maximised and normal in
# turn. Exits 77 (skipped) where there is no virtual X server, no xdotool, xwininfo, xprop or
# openbox.
set -euo pipefail
program=$1
. "$(dirname "$0")/UnderXvfb.sh"
under_xvfb 1280x1024x24 "xdotool xwininfo xprop openbox" "$@"

pid=""
wm=""
dir=$(mktemp -d)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$dir"' EXIT
cp "$program" "$dir/quorvane"
unset QT_QPA_PLATFORM
# The program's files stay in the test's folder, wherever the program keeps them.
export QUORVANE_HOME="$dir" HOME="$dir"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

FOCUS=windowactivate
. "$(dirname "$0")/UserSteps.sh"

setting() {
    sed -n "s/^$1=\(.*\)\r$/\1/p" "$dir/quorvane.ini"
}

# One start and close; prints the window's client geometry as the X server shows it.
start_and_close() {
    "$dir/quorvane" &
    pid=$!
    local main
    main=$(answer_notice) || return 1
    sleep 1.5
    settle "$main"
    # Position and size only: the window's id changes at every start.
    xdotool getwindowgeometry "$main" | sed -n 's/^ *\(Position\|Geometry\): */\1 /p' | tr '\n' ' '
    close_from_menu "$main"
    wait_end >&2
}

for showCmd in 1 3; do
    printf '[TfMain]\r\nShowCmd=%s\r\nNormPos=100,80,800,600\r\npDatabases_Width=300\r\n' "$showCmd" >"$dir/quorvane.ini"
    first=""
    for start in 1 2 3 4 5; do
        seen=$(start_and_close)
        [ "$showCmd" = 1 ] && { [ -z "$first" ] && first=$seen; [ "$seen" = "$first" ] || {
            echo "start $start: the window is at $seen, before at $first"; exit 1; }; }
        for expected in "ShowCmd=$showCmd" "NormPos=100,80,800,600" "pDatabases_Width=300"; do
            key=${expected%%=*}
            value=$(setting "$key")
            [ "$key=$value" = "$expected" ] || {
                echo "ShowCmd $showCmd, start $start: $key=$value, expected $expected"; exit 1; }
        done
    done
done
# Six starts, closed maximised and normal in turn, as a user who maximises and restores the
# window with a double click on its title bar: the window comes back maximised after a maximised
# close, and as a normal window it has exactly its first place and size every time.
printf '[TfMain]\r\nShowCmd=1\r\nNormPos=100,80,800,600\r\n' >"$dir/quorvane.ini"
first=""
for start in 1 2 3 4 5 6; do
    "$dir/quorvane" &
    pid=$!
    main=$(answer_notice) || exit 1
    sleep 1.5
    settle "$main"
    if [ $((start % 2)) = 1 ]; then
        maximised "$main" && { echo "alternating start $start: opened maximised"; exit 1; }
        seen=$(client_rect "$main")
        toggle_maximised "$main" || exit 1
        expected="ShowCmd=3"
    else
        maximised "$main" || { echo "alternating start $start: not maximised after a maximised close"; exit 1; }
        toggle_maximised "$main" || exit 1
        seen=$(client_rect "$main")
        expected="ShowCmd=1"
    fi
    [ -z "$first" ] && first=$seen
    [ "$seen" = "$first" ] || { echo "alternating start $start: the normal window is at $seen, first at $first"; exit 1; }
    close_from_menu "$main"
    wait_end
    for pair in "$expected" "NormPos=100,80,800,600"; do
        value=$(setting "${pair%%=*}")
        [ "${pair%%=*}=$value" = "$pair" ] || { echo "alternating start $start: ${pair%%=*}=$value, expected $pair"; exit 1; }
    done
done
echo "restart smoke test passed"
