#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo database once, and starts the program
# in the folder that holds it, so that the file dialog opens beside chop.mdb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/deps.sh"
BUILD_DIR=$build "$top/scripts/build.sh"
mkdir -p "$top/demo"
if [ -x "$build/mkdemo" ] && [ ! -f "$top/demo/chop.mdb" ]; then
    "$build/mkdemo" "$top/demo/chop.mdb"
fi
cd "$top/demo"
exec "$build/arsenal"
