#!/usr/bin/env bash
# Times sealpost-cli beside `gpg --symmetric` on the largest message the program takes:
# 61,440 characters of English-like text and an appended file of 2,027,520 bytes, once with a
# text-like file and once with a random one. gpg gets the same bytes (text and file
# concatenated). Prints each command's median, the ratio sealpost/gpg and the output sizes.
#   bench/compare_cli.sh [BUILD_BIN_FOLDER]      (RUNS=10 by default)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
runs=${RUNS:-10}
bench_temp work sealpost-cli-bench

# The message, the two appended files and what gpg encrypts.
"$bin/tumbler_file" sample text 61440 "$work/text.txt"
"$bin/tumbler_file" sample text 2027520 "$work/textlike.dat"
"$bin/tumbler_file" sample random 2027520 "$work/random.dat"
# decrypt prints the text with a line break at its end.
{ cat "$work/text.txt"; [ -z "$(tail -c 1 "$work/text.txt")" ] || echo; } > "$work/text.printed"
for kind in textlike random; do
    cat "$work/text.txt" "$work/$kind.dat" > "$work/$kind.msg"
    mkdir "$work/out-$kind"
done

export SEALPOST_KEY="correct horse battery staple, and some more"
# The tool's temporary folders live in memory, as on a desktop session.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
gpg_common="gpg --batch --yes --quiet --pinentry-mode loopback --passphrase benchmark"
cli="$bin/sealpost-cli"

for kind in textlike random; do
    bench_time "$work/$kind-encrypt.json" \
        -n sealpost "$cli encrypt -o $work/$kind.zip --text-file $work/text.txt --append $work/$kind.dat" \
        -n gpg "$gpg_common --symmetric -o $work/$kind.gpg $work/$kind.msg"
    bench_time "$work/$kind-decrypt.json" \
        -n sealpost "$cli decrypt $work/$kind.zip --folder $work/out-$kind > $work/out-$kind/text.out" \
        -n gpg "$gpg_common --decrypt -o $work/$kind.gpg.out $work/$kind.gpg"
    # Both tools must have given the message back.
    cmp -s "$work/text.printed" "$work/out-$kind/text.out" || { echo "sealpost text of $kind differs"; exit 1; }
    cmp -s "$work/$kind.dat" "$work/out-$kind/$kind.dat" || { echo "sealpost file of $kind differs"; exit 1; }
    cmp -s "$work/$kind.msg" "$work/$kind.gpg.out" || { echo "gpg round trip of $kind failed"; exit 1; }
    echo "$kind $(stat -c %s "$work/$kind.msg") $(stat -c %s "$work/$kind.zip") $(stat -c %s "$work/$kind.gpg")" >> "$work/sizes"
done

bench_python "$work" <<'PY'
work = sys.argv[1]
print(f"{'case':18} {'sealpost s':>11} {'gpg s':>9} {'sealpost/gpg':>13}")
for kind in ("textlike", "random"):
    for op in ("encrypt", "decrypt"):
        results = medians(f"{work}/{kind}-{op}.json")
        s, g = results["sealpost"], results["gpg"]
        print(f"{kind + ' ' + op:18} {s:11.3f} {g:9.3f} {s / g:13.2f}")
print()
print(f"{'case':10} {'message B':>10} {'sealpost B':>11} {'gpg B':>10} {'sealpost/gpg':>13}")
for line in open(f"{work}/sizes"):
    kind, message, sealpost, gpg = line.split()
    print(f"{kind:10} {message:>10} {sealpost:>11} {gpg:>10} {int(sealpost) / int(gpg):13.3f}")
PY
