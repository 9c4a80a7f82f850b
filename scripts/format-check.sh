#!/usr/bin/env bash
# Checks that C++ sources are formatted as .clang-format says.
#   scripts/format-check.sh          every tracked .cpp and .h
#   scripts/format-check.sh BASE     only those changed since the commit BASE
# Prints each file that differs and exits 1 when there is one; `clang-format -i FILE` mends it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$1" -- '*.cpp' '*.h')
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
bad=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "format-check.sh: not formatted as .clang-format says (clang-format -i mends them):" >&2
    echo "$bad" >&2
    exit 1
fi
