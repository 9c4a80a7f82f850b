#!/usr/bin/env bash
# Compares open_table on a million-row Kontrol with the sqlite3 command that counts it and reads
# its first screen. Usage: bench/open_table/compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/mkdemo" "$work/big.mdb" --kontrol-rows 1000000

. "$(dirname "$0")/best-of.sh"

ours=$(best_us "$build/bench/open_table" "$work/big.mdb" Kontrol)
theirs=$(best_us sqlite3 "$work/big.mdb" "SELECT count(*) FROM Kontrol; SELECT * FROM Kontrol LIMIT 40")
"$build/bench/open_table" "$work/big.mdb" Kontrol | tail -1
echo "open_table_process_us=$ours sqlite3_process_us=$theirs ratio=$(awk "BEGIN { printf \"%.2f\", $ours / $theirs }")"
