#!/usr/bin/env bash
# End to end, two builds of sealpost-cli in one run: the largest message (99,999 bytes of text
# and an appended file of 2,027,520 bytes: rendered manual pages, the benchmarks' word-list
# text, or random bytes) encrypted and decrypted in a tmpfs folder and in a folder on the
# machine's disk. The tool's temporary folders lie in a tmpfs, as on a desktop session, unless
# TEMP_ON_DISK=1 puts them beside the files, so that the disk case pays for every forced write:
# the tool prefers any folder in memory, so the disk runs then hide /dev/shm and /tmp behind
# that folder in a private mount namespace (root and unshare -m needed).
# Prints the medians, the ratio new/reference and the sizes of the files each build makes.
#   bench/compare_cli_builds.sh REFERENCE_BIN_FOLDER [BUILD_BIN_FOLDER]
#       ROUNDS=5 of RUNS=3 for each build, DISK_FOLDER=/var/tmp (any folder on a real disk), TEMP_ON_DISK=0
set -euo pipefail
. "$(dirname "$0")/lib.sh"
reference=$(realpath "$1")
bin=$(bench_bin "${2:-}")
runs=${RUNS:-3}
rounds=${ROUNDS:-5}
disk=${DISK_FOLDER:-/var/tmp}
bench_temp shm sealpost-e2e
bench_temp hdd sealpost-e2e "$disk"
echo "disk folder: $hdd on $(df -T "$hdd" | awk 'NR == 2 { print $2 " " $1 }')"

# The message: text, and the three appended files.
"$bin/tumbler_file" sample text 99999 "$shm/text.txt"
"$bin/tumbler_file" sample text 2027520 "$shm/textlike.dat"
"$bin/tumbler_file" sample random 2027520 "$shm/random.dat"
for page in bash gcc ssh ssh_config gpg tar find rsync make grep sed gawk less systemd.exec \
    systemd.unit apt dpkg git curl openssl; do
    MANWIDTH=80 man -P cat "$page" 2>/dev/null || true
done > "$shm/manuals.all"
head -c 2027520 "$shm/manuals.all" > "$shm/english.dat"
kinds="english textlike random"

export SEALPOST_KEY="correct horse battery staple, and some more"
results="$shm/results"
mkdir "$results"
# The command line that runs a build's tool with the temporary folders in $runtime.
run() {
    if [ "${TEMP_ON_DISK:-0}" = 1 ] && [ "$where" = disk ]; then
        echo "unshare -m sh -c 'mount --bind $runtime /dev/shm && mount --bind $runtime /tmp &&" \
            "exec env -u XDG_RUNTIME_DIR TMPDIR=$runtime \"\$@\"' sh $1/sealpost-cli $2"
    else
        echo "XDG_RUNTIME_DIR=$runtime $1/sealpost-cli $2"
    fi
}
for where in shm disk; do
    place=$([ "$where" = shm ] && echo "$shm" || echo "$hdd")
    runtime=$([ "${TEMP_ON_DISK:-0}" = 1 ] && echo "$place/runtime" || echo "$shm/runtime")
    mkdir -p "$runtime"
    chmod 700 "$runtime"
    for kind in $kinds; do
        [ "$where" = shm ] || cp "$shm/text.txt" "$shm/$kind.dat" "$place/"
        for build in reference new; do
            b=$([ "$build" = reference ] && echo "$reference" || echo "$bin")
            # One encryption first: the file the decryption runs read, and its size.
            eval "$(run "$b" "encrypt -o $place/$kind.$build.zip --text-file $place/text.txt --append $place/$kind.dat")" >/dev/null 2>&1
            echo "$kind $build $(stat -c %s "$place/$kind.$build.zip")" >> "$results/sizes-$where"
        done
        # Rounds that alternate the builds, so that a load from elsewhere that comes and goes
        # falls on both alike; the medians are taken over all rounds.
        for round in $(seq "$rounds"); do
            for build in reference new; do
                b=$([ "$build" = reference ] && echo "$reference" || echo "$bin")
                bench_time "$results/$where-$kind-encrypt-$build-$round.json" \
                    -n "$build" "$(run "$b" "encrypt -o $place/$kind.$build.out.zip --text-file $place/text.txt --append $place/$kind.dat")"
                bench_time "$results/$where-$kind-decrypt-$build-$round.json" \
                    --prepare "rm -rf $place/out && mkdir $place/out" \
                    -n "$build" "$(run "$b" "decrypt $place/$kind.$build.zip --folder $place/out") > /dev/null"
            done
        done
        # The last decryption gave the appended file back.
        cmp -s "$place/$kind.dat" "$place/out/$kind.dat" || { echo "$kind: decrypted file differs"; exit 1; }
    done
    rm -rf "$place/out"
done

bench_python "$results" "$kinds" <<'PY'
results, kinds = sys.argv[1], sys.argv[2].split()

def median_ms(where, kind, op, build):
    every_run = []
    for name in glob.glob(f"{results}/{where}-{kind}-{op}-{build}-*.json"):
        every_run += times(name)[build]
    return 1000 * statistics.median(every_run)

print(f"| {'case':24} | {'reference ms':>12} | {'new ms':>7} | {'new/reference':>13} |")
print(f"|{'-' * 26}|{'-' * 14}|{'-' * 9}|{'-' * 15}|")
for where in ("shm", "disk"):
    for kind in kinds:
        for op in ("encrypt", "decrypt"):
            m = {build: median_ms(where, kind, op, build) for build in ("reference", "new")}
            print(f"| {where + ' ' + kind + ' ' + op:24} | {m['reference']:12.1f} | {m['new']:7.1f} | {m['new'] / m['reference']:13.2f} |")
print()
print("output file bytes (tmpfs runs; each includes a random salt and filler of varying length)")
sizes = {}
for line in open(f"{results}/sizes-shm"):
    kind, build, size = line.split()
    sizes.setdefault(kind, {})[build] = int(size)
for kind in kinds:
    s = sizes[kind]
    print(f"  {kind:9} reference {s['reference']:9}  new {s['new']:9}  new/reference {s['new'] / s['reference']:.4f}")
PY
