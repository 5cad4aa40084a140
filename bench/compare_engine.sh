#!/usr/bin/env bash
# Times the Tumbler engine beside `gpg --symmetric` and `age` on the same files in one run
# (64 MiB of incompressible data and 64 MiB of English-like text, in a tmpfs folder), prints
# each command's median and the engine's ratio to each peer, and the engine's peak memory.
#   bench/compare_engine.sh [BUILD_BIN_FOLDER]      (SIZE_MIB=64 RUNS=5 by default)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
size=$(( ${SIZE_MIB:-64} * 1024 * 1024 ))
runs=${RUNS:-5}
bench_temp work sealpost-bench

"$bin/tumbler_file" sample random "$size" "$work/random"
"$bin/tumbler_file" sample text "$size" "$work/text"
printf '%s' "CORRECTHORSEBATTERYSTAPLECORRECTHORSEBATTERYSTAPLECORRECTHORSEBA" > "$work/key"
export GNUPGHOME="$work/gnupg"
mkdir -m 700 "$GNUPGHOME"
age-keygen -o "$work/age.key" 2>/dev/null
recipient=$(age-keygen -y "$work/age.key")
gpg_common="gpg --batch --yes --quiet --pinentry-mode loopback --passphrase benchmark"

for kind in random text; do
    f="$work/$kind"
    bench_time "$work/$kind-encrypt.json" \
        -n tumbler "$bin/tumbler_file enc $f $f.tmb $work/key" \
        -n gpg "$gpg_common --symmetric -o $f.gpg $f" \
        -n age "age -r $recipient -o $f.age $f"
    bench_time "$work/$kind-decrypt.json" \
        -n tumbler "$bin/tumbler_file dec $f.tmb $f.out $work/key" \
        -n gpg "$gpg_common --decrypt -o $f.out $f.gpg" \
        -n age "age -d -i $work/age.key -o $f.out $f.age"
    cmp -s "$f" "$f.out" || { echo "round trip of $kind failed"; exit 1; }
    sizes+=("$kind: tumbler $(stat -c %s "$f.tmb") gpg $(stat -c %s "$f.gpg") age $(stat -c %s "$f.age") bytes")
done

bench_python "$work" "$size" <<'PY'
work, size = sys.argv[1], int(sys.argv[2])
print(f"{'case':18} {'command':8} {'median s':>9} {'MB/s':>8} {'tumbler/peer':>13}")
for kind in ("random", "text"):
    for op in ("encrypt", "decrypt"):
        results = medians(f"{work}/{kind}-{op}.json")
        for name, median in results.items():
            ratio = "" if name == "tumbler" else f"{results['tumbler'] / median:13.2f}"
            print(f"{kind + ' ' + op:18} {name:8} {median:9.3f} {size / median / 1e6:8.1f} {ratio}")
PY
printf '%s\n' "${sizes[@]}"
for kind in random text; do
    peak=$(/usr/bin/time -f %M "$bin/tumbler_file" enc "$work/$kind" "$work/$kind.tmb" "$work/key" 2>&1 >/dev/null | tail -1)
    peak_dec=$(/usr/bin/time -f %M "$bin/tumbler_file" dec "$work/$kind.tmb" "$work/$kind.out" "$work/key" 2>&1 >/dev/null | tail -1)
    echo "tumbler peak memory, $kind: encrypt ${peak} KiB, decrypt ${peak_dec} KiB"
done
