#!/usr/bin/env bash
# Peak resident memory of sealpost-cli on the largest message it takes: 99,999 bytes of text
# (the most a package holds) and an appended file of 2,027,520 bytes, text-like and random.
# Prints the peak of `--help` (what the program costs before it does any work), then of each
# encryption and decryption, in KB as `/usr/bin/time -f %M` reports it (the highest of RUNS).
#   bench/peak_memory.sh [BUILD_BIN_FOLDER]      (RUNS=3 by default)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
runs=${RUNS:-3}
bench_temp work sealpost-memory-bench

# Text without blanks at its ends, which the pipeline would drop.
"$bin/tumbler_file" sample text 99997 "$work/body.txt"
{ printf 'A'; cat "$work/body.txt"; printf 'Z'; } > "$work/text.txt"
[ "$(stat -c %s "$work/text.txt")" -eq 99999 ] || { echo "text is not 99,999 bytes"; exit 1; }
{ cat "$work/text.txt"; echo; } > "$work/text.printed"
"$bin/tumbler_file" sample text 2027520 "$work/textlike.dat"
"$bin/tumbler_file" sample random 2027520 "$work/random.dat"

export SEALPOST_KEY="correct horse battery staple, and some more"
# The tool's temporary folders live in memory, as on a desktop session.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cli="$bin/sealpost-cli"

# The highest peak of RUNS runs of a command, in KB; its output stays in stdout and stderr.
peak() {
    local highest=0 kb
    for ((run = 0; run < runs; ++run)); do
        /usr/bin/time -o "$work/peak" -f %M "$@" >"$work/stdout" 2>"$work/stderr" ||
            { cat "$work/stderr" >&2; echo "failed: $*" >&2; exit 1; }
        kb=$(tail -n 1 "$work/peak")
        ((kb > highest)) && highest=$kb
    done
    echo "$highest"
}

printf '%-20s %9s\n' case "peak KB"
printf '%-20s %9s\n' "--help" "$(peak "$cli" --help)"
for kind in textlike random; do
    mkdir "$work/out-$kind"
    printf '%-20s %9s\n' "$kind encrypt" \
        "$(peak "$cli" encrypt -o "$work/$kind.zip" --text-file "$work/text.txt" --append "$work/$kind.dat")"
    printf '%-20s %9s\n' "$kind decrypt" \
        "$(peak "$cli" decrypt "$work/$kind.zip" --folder "$work/out-$kind")"
    # The message must have come back whole (the first run saved the file under its name).
    cmp -s "$work/text.printed" "$work/stdout" || { echo "text of $kind differs"; exit 1; }
    cmp -s "$work/$kind.dat" "$work/out-$kind/$kind.dat" || { echo "file of $kind differs"; exit 1; }
done
