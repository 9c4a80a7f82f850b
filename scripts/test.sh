#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that need what this machine lacks
# (the real Access files beside the repository, say) skip; their reasons are listed at the end.
# TEST_JOBS tests run at once (all the cores when unset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/deps.sh"
BUILD_DIR=$build "$top/scripts/build.sh"
cd "$build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${TEST_JOBS:-$(nproc)}" --timeout 600 || status=$?
log=Testing/Temporary/LastTest.log
if grep -q '^\[  SKIPPED \]' "$log" 2>/dev/null; then
    echo "Why tests were skipped:"
    # GoogleTest prints the reason on the line after "<file>:<line>: Skipped".
    grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c | sed 's/^ */    /'
fi
exit "$status"
