#!/usr/bin/env bash
# The compression level check: on the largest message package (61,440 bytes of text and an
# appended file of 2,027,520 bytes: text-like, random, or half text-like and half machine
# code), each zstd level's size and time beside gzip -9 on the same bytes, and the time of
# libsqueeze.so's cf. The level squeeze uses should beat gzip -9 in size and stay well under
# 100 ms.
#   bench/compare_squeeze.sh [BUILD_BIN_FOLDER]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
runs=7
bench_temp work sealpost-squeeze-bench

half=1013760
"$bin/tumbler_file" sample text 61440 "$work/message"
"$bin/tumbler_file" sample text 2027520 "$work/textlike"
"$bin/tumbler_file" sample random 2027520 "$work/random"
# Machine code: the largest shared library at hand, cut to size.
code=$(ls -S /usr/lib/x86_64-linux-gnu/*.so* | sed -n 1p)
{ head -c "$half" "$work/textlike"; head -c "$half" "$code"; } > "$work/mixed"

for kind in textlike random mixed; do
    cat "$work/message" "$work/$kind" > "$work/$kind.package"
    gzip_bytes=$(gzip -9 -c "$work/$kind.package" | wc -c)
    bench_time "$work/$kind-gzip.json" "gzip -9 -c $work/$kind.package > /dev/null"
    read -r gzip_ms _ < <(bench_median_ms "$work/$kind-gzip.json")
    echo "== $kind package, $(stat -c %s "$work/$kind.package") bytes; gzip -9: $gzip_bytes bytes in $gzip_ms ms"
    "$bin/squeeze_levels" "$work/$kind.package" "$work/$kind.squeezed" |
        awk -v g="$gzip_bytes" 'NR == 1 { printf "%-6s %10s %9s %8s\n", "level", "bytes", "vs gzip", "ms"; next }
                                { printf "%-6s %10d %9.3f %8.1f\n", $1, $2, $2 / g, $3 }'
done
