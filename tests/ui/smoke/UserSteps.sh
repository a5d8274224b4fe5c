# What a user does at the program's window, for the smoke tests (sourced). The program runs as
# $pid. Without a window manager the windows are focused, with one (FOCUS=windowactivate)
# activated.
FOCUS=${FOCUS:-windowfocus}

# The window of a title once it is mapped, or nothing after about 20 seconds.
wait_window() {
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# Answers the start-up notice with Enter; prints the main window once it is up.
answer_notice() {
    local notice
    notice=$(wait_window '^确认$') || { echo "no start-up notice${1:-}" >&2; return 1; }
    xdotool "$FOCUS" --sync "$notice" key Return
    wait_window '^Quorvane 2$' || { echo "no main window${1:-}" >&2; return 1; }
}

# Closes the window from its File menu.
close_from_menu() {
    xdotool "$FOCUS" --sync "$1" key alt+f
    sleep 0.3
    xdotool key e
}

# Waits for the program to end by itself, successfully.
wait_end() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && { echo "the program did not end"; exit 1; }
    local code=0
    wait "$pid" || code=$?
    pid=""
    [ "$code" = 0 ] || { echo "the program ended with $code"; exit 1; }
}

# The window's client area as the X server shows it: left, top, width, height.
client_rect() {
    xwininfo -id "$1" | sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' '
}

# Waits until the window's place and size hold still: on a busy machine the window manager and
# the program may take a while over a change of state.
settle() {
    local last="" now
    for _ in $(seq 1 50); do
        sleep 0.3
        now=$(client_rect "$1")
        [ "$now" = "$last" ] && return 0
        last=$now
    done
}

# Whether the window manager shows the window maximised.
maximised() {
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ
}

# Maximises or restores the window with a double click on its title bar, as a user does under
# openbox; waits until its state has changed.
toggle_maximised() {
    local before=0 left top
    maximised "$1" && before=1
    read -r left top _ < <(client_rect "$1")
    xdotool mousemove $((left + 60)) $((top - 8)) click --repeat 2 --delay 80 1
    for _ in $(seq 1 50); do
        local now=0
        maximised "$1" && now=1
        [ "$now" != "$before" ] && { settle "$1"; return 0; }
        sleep 0.1
    done
    echo "the window did not change its state" >&2
    return 1
}
