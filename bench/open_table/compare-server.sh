#!/usr/bin/env bash
# Compares open_table on a server register's Kontrol with psql counting it and reading its first
# screen, over the same link. Make a million-row register first, for instance:
#   build/mkdemo --server postgresql://admin@localhost/big big.mdb --kontrol-rows 1000000
# Usage: bench/open_table/compare-server.sh LINKFILE [BUILD_DIR]   (default: build)
set -euo pipefail
link=$1
build=${2:-build}
uri=$(head -n1 "$link")

. "$(dirname "$0")/best-of.sh"

ours=$(best_us "$build/bench/open_table" "$link" Kontrol)
theirs=$(best_us psql "$uri" -X -q -c 'SELECT count(*) FROM "Kontrol"' -c 'SELECT * FROM "Kontrol" LIMIT 40')
"$build/bench/open_table" "$link" Kontrol | tail -1
echo "open_table_process_us=$ours psql_process_us=$theirs ratio=$(awk "BEGIN { printf \"%.2f\", $ours / $theirs }")"
