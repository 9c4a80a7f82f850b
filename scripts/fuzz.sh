#!/usr/bin/env bash
# Builds the libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer in its
# own folder and runs it for a bounded time, seeded with the demo database and the Access files.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60). A crash leaves its input in BUILD/artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-60}
jobs=${BUILD_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

"$top/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DARSENAL_FUZZ=ON -DARSENAL_SANITIZE=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target open_file_fuzzer mkdemo -j"$jobs"

seeds=$build/seeds
corpus=$build/corpus
mkdir -p "$seeds" "$corpus" "$build/artifacts"
[ -f "$seeds/demo.sqlite" ] || "$build/mkdemo" "$seeds/demo.sqlite" --kontrol-rows 20
cp -f "$top"/../shared/fixtures/*.mdb "$top"/../shared/fixtures/*.accdb "$seeds/" 2>/dev/null || true
chmod u+w "$seeds"/*
# Found inputs seed the run too, except those that only exhaust the reader's limits (slow by design).
for f in "$top"/fuzz/regressions/*; do
    case $f in *runaway*) ;; *) cp -f "$f" "$seeds/" ;; esac
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/sanitizer-suppressions/lsan.supp}
cd "$build"
# libmdb writes page after page of warnings for a damaged file; -close_fd_mask=3 closes the
# target's output (the helper's too) and keeps libFuzzer's and the sanitizers' reports.
exec ./open_file_fuzzer -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -max_len=1048576 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$corpus" "$seeds"
