#!/usr/bin/env bash
# Runs a command under a virtual X server of its own. The server picks a free display itself
# (-displayfd), so test runs started side by side never race for the same one, as xvfb-run -a can.
# Usage: WithXvfb.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -euo pipefail
screen=$1
shift
told=$(mktemp)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -f "$told"' EXIT
# -noreset: by default the server resets when its last client leaves, and a program started at
# that moment (the next case of a smoke test, on a busy machine) cannot connect.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$told" >/dev/null 2>&1 &
server=$!
for _ in $(seq 200); do
    [ -s "$told" ] && break
    kill -0 "$server" 2>/dev/null || { echo "the virtual X server did not start"; exit 1; }
    sleep 0.05
done
[ -s "$told" ] || { echo "the virtual X server told no display"; exit 1; }
DISPLAY=":$(head -n1 "$told")" "$@"
