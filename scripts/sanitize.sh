#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder and runs
# the whole test suite there. Suppressions (each with its reason) are in tests/sanitizer-suppressions/.
# Usage: scripts/sanitize.sh [ctest arguments...]   (BUILD_JOBS: jobs at once, else up to 8)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$top/build-asan}
supp=$top/tests/sanitizer-suppressions
jobs=${BUILD_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

"$top/scripts/deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARSENAL_SANITIZE=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
