# Sourced by the smoke scripts. under_xvfb SCREEN "TOOLS" ARGUMENTS... runs the calling script again
# with its arguments under a virtual X server of its own (WithXvfb.sh), unless it runs there
# already; exits 77 (skipped) where Xvfb or one of the tools it needs is missing.
under_xvfb() {
    [ "${QV_SMOKE_INSIDE:-}" = 1 ] && return 0
    local screen=$1 tool tools
    read -ra tools <<<"$2"
    shift 2
    for tool in Xvfb "${tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
    done
    export QV_SMOKE_INSIDE=1
    # xdotool matches the window titles (Chinese) only in a UTF-8 locale, which a login without
    # one configured lacks.
    export LC_ALL=C.UTF-8
    exec "$(dirname "$0")/WithXvfb.sh" "$screen" "$0" "$@"
}
