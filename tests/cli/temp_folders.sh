#!/bin/sh
# Temporary folders as the system gives them: a small, full folder in memory is named with the
# system's own reason in both directions, and where no folder in memory is usable the tool says
# that plaintext passes through a disk. Needs root and a private mount namespace (unshare -m);
# exits 77 (skipped) without them.
set -eu
cli=$1
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! unshare -m true 2>/dev/null; then
    echo "skipped: needs root and unshare -m for a private tmpfs"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SEALPOST_KEY="correct horse battery staple"
unset XDG_RUNTIME_DIR
mkdir small big
# About 30 KB that does not compress: the package fits a 40 KB folder, a second copy does not.
head -c 30000 /dev/urandom > data.bin
"$cli" encrypt -o message.zip --text "see the file" --append data.bin 2>/dev/null

fails_full() { # direction, then the command
    direction=$1
    shift
    status=0
    unshare -m sh -c 'mount -t tmpfs -o size=40k,mode=700 tmpfs small && exec "$@"' sh "$@" \
        > out.txt 2> err.txt || status=$?
    if [ "$status" -ne 7 ] || ! grep -q "No space left on device" err.txt ||
        ! grep -q "$work/small/temp_slp" err.txt; then
        echo "$direction into a full folder: status $status"
        cat err.txt
        exit 1
    fi
    echo "$direction into a full folder: the folder and the system's reason named"
}
fails_full encrypting env XDG_RUNTIME_DIR="$work/small" "$cli" encrypt -o again.zip \
    --text "see the file" --append data.bin
fails_full decrypting env XDG_RUNTIME_DIR="$work/small" "$cli" decrypt message.zip \
    --folder big

# No folder in memory: /dev/shm hidden behind a folder on the disk, TMPDIR on the disk.
if [ "$(stat -f -c %T "$work")" = tmpfs ]; then
    echo "skipped the disk notice: the test folder itself lies in memory"
    exit 0
fi
mkdir disk
unshare -m sh -c 'mount --bind disk /dev/shm && exec "$@"' sh \
    env TMPDIR="$work/disk" "$cli" encrypt -o ondisk.zip --text "on disk" 2> err.txt
grep -q "passes through a folder on disk: $work/disk" err.txt || {
    echo "no notice that plaintext passes through a disk"
    cat err.txt
    exit 1
}
[ -z "$(ls -A disk)" ] || { echo "left behind in $work/disk:"; ls -A disk; exit 1; }
echo "on disk: said once, nothing left behind"
