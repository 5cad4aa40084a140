#!/usr/bin/env bash
# Times this build's engine beside another build of it (for instance the last release) in one
# run, on the same files: 64 MiB of incompressible data and 64 MiB of English-like text in a
# tmpfs folder (FOLDER= another, for instance one on a disk, where every record is forced to
# it). Prints each median, the throughput, the ratio new/reference, the peak memory, and checks
# that both builds wrote the same ciphertext.
#   bench/compare_builds.sh REFERENCE_BIN_FOLDER [BUILD_BIN_FOLDER]  (SIZE_MIB=64 RUNS=7
#   FOLDER=/dev/shm)
# Each folder holds tumbler_file beside its libtumbler.so.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
reference=$(realpath "$1")
bin=$(bench_bin "${2:-}")
size=$(( ${SIZE_MIB:-64} * 1024 * 1024 ))
runs=${RUNS:-7}
bench_temp work sealpost-builds "${FOLDER:-/dev/shm}"

"$bin/tumbler_file" sample random "$size" "$work/random"
"$bin/tumbler_file" sample text "$size" "$work/text"
printf '%s' "CORRECTHORSEBATTERYSTAPLECORRECTHORSEBATTERYSTAPLECORRECTHORSEBA" > "$work/key"

for kind in random text; do
    f="$work/$kind"
    "$reference/tumbler_file" enc "$f" "$f.ref.tmb" "$work/key"
    "$bin/tumbler_file" enc "$f" "$f.tmb" "$work/key"
    cmp -s "$f.tmb" "$f.ref.tmb" || { echo "the builds wrote different ciphertext for $kind"; exit 1; }
    bench_time "$work/$kind-encrypt.json" \
        -n reference "$reference/tumbler_file enc $f $f.ref.out $work/key" \
        -n new "$bin/tumbler_file enc $f $f.out $work/key"
    bench_time "$work/$kind-decrypt.json" \
        -n reference "$reference/tumbler_file dec $f.tmb $f.ref.out $work/key" \
        -n new "$bin/tumbler_file dec $f.tmb $f.out $work/key"
    cmp -s "$f" "$f.out" || { echo "round trip of $kind failed"; exit 1; }
done

bench_python "$work" "$size" <<'PY'
work, size = sys.argv[1], int(sys.argv[2])
print(f"{'case':16} {'reference MB/s':>15} {'new MB/s':>9} {'new/reference':>14}")
for kind in ("random", "text"):
    for op in ("encrypt", "decrypt"):
        m = medians(f"{work}/{kind}-{op}.json")
        ref, new = size / m["reference"] / 1e6, size / m["new"] / 1e6
        print(f"{kind + ' ' + op:16} {ref:15.1f} {new:9.1f} {new / ref:14.2f}")
PY
for kind in random text; do
    enc=$(/usr/bin/time -f %M "$bin/tumbler_file" enc "$work/$kind" "$work/$kind.out" "$work/key" 2>&1 >/dev/null | tail -1)
    dec=$(/usr/bin/time -f %M "$bin/tumbler_file" dec "$work/$kind.tmb" "$work/$kind.out" "$work/key" 2>&1 >/dev/null | tail -1)
    echo "peak memory, $kind: encrypt ${enc} KiB, decrypt ${dec} KiB"
done
