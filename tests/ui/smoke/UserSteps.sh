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
    notice=$(wait_window '^确认$') || { echo "no start-up notice$1" >&2; return 1; }
    xdotool "$FOCUS" --sync "$notice" key Return
    wait_window '^Quorvane 2$' || { echo "no main window$1" >&2; return 1; }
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
