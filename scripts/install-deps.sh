#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quorvane need, and those named
# as arguments (for a script that needs more).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache lld
    zlib1g-dev libjpeg62-turbo-dev libgif-dev libblkid-dev
    libgtest-dev libgmock-dev
    e2fsprogs clang-format rclone fuse3
    qt6-base-dev libgl-dev fonts-arphic-uming
    xvfb xauth x11-apps x11-utils imagemagick xdotool openbox strace desktop-file-utils
    qt6-translations-l10n
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
