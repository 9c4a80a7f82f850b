#!/usr/bin/env bash
# Configures and builds Arsenal into build/ (or the folder in BUILD_DIR), with BUILD_JOBS compile
# jobs at once (all the cores when unset).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja ${CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}" "$@"
