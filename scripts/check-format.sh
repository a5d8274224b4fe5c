#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format; lists the files that do not. With --fix,
# formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/install-deps.sh" >&2; exit 2; }

# The sources are found by name, so that a copy without git (an unpacked archive) is checked too.
mapfile -t files < <({
    find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \)
    find desktop -type f -name '*.cpp'
} | sort)

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

# Batches of files side by side: starting clang-format costs more than checking one file. A batch
# that fails is checked again file by file, to name the files.
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" sh -c '
    clang-format --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
    for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh | sort)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):\n' >&2
    printf '    %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} sources are formatted."
