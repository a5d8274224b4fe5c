#!/usr/bin/env bash
# Takes docs/screenshot.png: the duplicate page with real groups (tools/ReviewScene.cpp) on a
# virtual X display. Needs a build in build-test (cmake --build build-test --target review_scene).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
    "./build-test/tools/review_scene 7 & sleep 5; import -window root '$out'; wait"
echo "$out"
