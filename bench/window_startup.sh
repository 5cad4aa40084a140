#!/usr/bin/env bash
# Start-up of the desktop program on a real X server: the time from starting the process to
# its main window being mapped on the screen, over several runs, with the median. Each run
# closes the window as a window manager would.
#   bench/window_startup.sh [BUILD_BIN_FOLDER]      (RUNS=10 by default; needs xvfb-run)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
runs=${RUNS:-10}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$bin"
fi
bench_temp XDG_RUNTIME_DIR sealpost-runtime "${TMPDIR:-/tmp}"
export XDG_RUNTIME_DIR
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$bin/sealpost" &
    pid=$!
    # xdotool's own --sync looks only every half second: ask every few milliseconds instead.
    window=
    until window=$(xdotool search --onlyvisible --name '^Sealpost 3\.0$' 2>/dev/null | head -n 1) &&
        [ -n "$window" ]; do
        sleep 0.005
    done
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
    /usr/bin/python3 "$here/../tests/forms/close_window.py" "$window"
    wait "$pid"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(printf '%s\n' "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
echo "start-up to a mapped main window, $runs runs (ms): $(echo $sorted | tr '\n' ' ')"
echo "median: $median ms"
