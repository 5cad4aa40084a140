#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT on a real X server: in the middle of an encryption the window stops
# it at its next step, wipes and removes the temporary folder and quits with 128 + the signal,
# with no staged output left; at rest the program itself quits the same way.
#   x11_signals.sh PROGRAM-FOLDER      (run it under xvfb-run)
set -uo pipefail
folder=$1
# The program keeps its temporary folders in memory where it can, before a runtime folder on
# a disk: the runtime folder is made there too, so that the checks look where the program works.
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$memory")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The largest file that may be appended.
head -c 2027520 /dev/urandom >"$work/large.bin"
for signal in TERM HUP INT; do
    number=$(kill -l "$signal")
    rm -f "$work/message.zip"
    # A shell starts a background job with SIGINT ignored, which the program would respect.
    env --default-signal=INT "$folder/signal_driver" "$work/large.bin" "$work/message.zip" &
    pid=$!
    # The operation is under way once its temporary folder is there.
    for _ in $(seq 3000); do
        compgen -G "$XDG_RUNTIME_DIR/temp_slp*" >/dev/null && break
        sleep 0.01
    done
    compgen -G "$XDG_RUNTIME_DIR/temp_slp*" >/dev/null || fail "$signal: no operation began"
    kill -s "$signal" "$pid"
    timeout 60 tail --pid="$pid" -f /dev/null || { fail "$signal: did not end"; kill -9 "$pid"; }
    wait "$pid"
    status=$?
    [ "$status" -eq $((128 + number)) ] || fail "$signal: status $status, not $((128 + number))"
    if [ -n "$(ls -A "$XDG_RUNTIME_DIR")" ]; then
        fail "$signal: left behind: $(ls -AR "$XDG_RUNTIME_DIR" | tr '\n' ' ')"
        rm -rf "${XDG_RUNTIME_DIR:?}"/*
    fi
    ! compgen -G "$work/.sealpost-*" >/dev/null || fail "$signal: staged output left behind"
    [ "$failed" -ne 0 ] || echo "SIG$signal during an encryption: status $status, nothing left behind"
done

# The program itself, at rest, after it has removed what a killed run left behind.
mkdir -m 700 "$XDG_RUNTIME_DIR/temp_slp042"
echo "plaintext of a killed run" >"$XDG_RUNTIME_DIR/temp_slp042/temp01.plt"
touch -d '1 hour ago' "$XDG_RUNTIME_DIR/temp_slp042"
env --default-signal=INT "$folder/sealpost" &
pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Sealpost 3\.0$' >/dev/null ||
    fail "the main window did not appear"
[ ! -e "$XDG_RUNTIME_DIR/temp_slp042" ] || fail "a stale temporary folder was kept"
kill -s TERM "$pid"
timeout 20 tail --pid="$pid" -f /dev/null || { fail "sealpost did not end"; kill -9 "$pid"; }
wait "$pid"
status=$?
[ "$status" -eq 143 ] || fail "sealpost: status $status on SIGTERM, not 143"
echo "sealpost: stale folder removed at start-up, SIGTERM at rest gives $status"
exit $failed
