#!/usr/bin/env bash
# Starts the program file under a virtual X server with home folders it cannot use, as a user
# would: after the start-up notice's OK a message box names the folder, and its OK opens the
# window; a usable home folder shows the notice alone. Exits 77 (skipped) where there is no
# virtual X server or no xdotool.
set -euo pipefail
program=$1
. "$(dirname "$0")/UnderXvfb.sh"
under_xvfb 1024x768x24 "xdotool" "$@"

pid=""
full=""
# In /tmp, whatever TMPDIR says: the read-only case runs the program as another user, who must
# reach it. The program and the sanitizer's suppressions are copied there too, since the build
# and the sources may lie in a private folder (a clone in root's home).
work=$(mktemp -d /tmp/qv-home.XXXXXX)
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$full" ] && umount "$full"; chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/quorvane"
if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]*) ]]; then
    cp "${BASH_REMATCH[2]}" "$work/lsan.supp"
    chmod 644 "$work/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[2]}/suppressions=$work/lsan.supp}
fi
unset QT_QPA_PLATFORM QUORVANE_HOME XDG_DATA_HOME

. "$(dirname "$0")/UserSteps.sh"

# Answers the message boxes the program shows until it ends: the files it cannot write are named
# at the close.
answer_until_end() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        box=$(xdotool search --onlyvisible --name '^(错误|Quorvane)$' 2>/dev/null | head -n 1 || true)
        [ -n "$box" ] && { xdotool windowfocus --sync "$box" key Return 2>/dev/null || true; }
        sleep 0.2
    done
    wait_end
}

# One start with the environment given; $1 names the case, $2 is 1 when the home folder is to be
# reported. The rest is the command that starts the program.
start() {
    local name=$1 reported=$2 notice box main
    shift 2
    "$@" &
    pid=$!
    notice=$(wait_window '^确认$') || { echo "$name: no start-up notice"; exit 1; }
    xdotool windowfocus --sync "$notice" key Return
    if [ "$reported" = 1 ]; then
        box=$(wait_window '^错误$') || { echo "$name: the home folder was not reported"; exit 1; }
        [ -z "$(xdotool search --onlyvisible --name '^Quorvane 2$' 2>/dev/null || true)" ] ||
            { echo "$name: the window opened before the report was answered"; exit 1; }
        xdotool windowfocus --sync "$box" key Return
    fi
    main=$(wait_window '^Quorvane 2$') || { echo "$name: no main window"; exit 1; }
    sleep 0.5
    [ -z "$(xdotool search --onlyvisible --name '^错误$' 2>/dev/null || true)" ] ||
        { echo "$name: a message box beside the window"; exit 1; }
    close_from_menu "$main"
    answer_until_end
}

# The home folder below a plain file.
touch "$work/file"
start "below a plain file" 1 env QUORVANE_HOME="$work/file/quorvane" HOME="$work" "$work/quorvane"

# A read-only ~/.local/share; the superuser writes anywhere, so the program runs as nobody then.
mkdir -p "$work/user/.local/share"
chmod 555 "$work/user/.local/share"
as_user=()
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Whether the user of the read-only case can start the program (and read the suppressions).
reachable() {
    "${as_user[@]}" test -x "$work/quorvane" && { [ ! -e "$work/lsan.supp" ] || "${as_user[@]}" test -r "$work/lsan.supp"; }
}
if [ ${#as_user[@]} -gt 0 ] && ! reachable; then
    echo "read-only ~/.local/share: skipped, user nobody cannot reach $work/quorvane"
elif [ "$(id -u)" != 0 ] || [ ${#as_user[@]} -gt 0 ]; then
    start "read-only ~/.local/share" 1 "${as_user[@]}" env HOME="$work/user" "$work/quorvane"
    [ ! -e "$work/user/.local/share/quorvane" ] || { echo "a folder made in the read-only share"; exit 1; }
fi

# A full disk still takes the empty file a check might make; the superuser can mount one.
if [ "$(id -u)" = 0 ] && mkdir "$work/full" && mount -t tmpfs -o size=256k tmpfs "$work/full" 2>/dev/null; then
    full=$work/full
    head -c 1M /dev/zero >"$full/filler" 2>/dev/null || true
    start "full disk" 1 env QUORVANE_HOME="$full/quorvane" HOME="$work" "$work/quorvane"
    umount "$full"
    full=""
fi

# A usable home folder: the notice alone, and the files written at the close.
start "usable home" 0 env HOME="$work/fresh" "$work/quorvane"
[ -f "$work/fresh/.local/share/quorvane/quorvane.ini" ] || { echo "usable home: settings not written"; exit 1; }
echo "home folder smoke test passed"
