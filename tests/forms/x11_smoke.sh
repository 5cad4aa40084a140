#!/usr/bin/env bash
# The built program on a real X server: its main window maps with its caption, a screenshot of
# it is not blank, and closing the window as a window manager would ends the program with
# status 0 and no temporary folder left behind.
#   x11_smoke.sh PROGRAM-FOLDER [SCREENSHOT.png]      (run it under xvfb-run)
set -euo pipefail
folder=$1
shot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# The program keeps its temporary folders in memory where it can, before a runtime folder on
# a disk: the runtime folder is made there too, so that the checks look where the program works.
memory=/dev/shm
[ -d "$memory" ] && [ -w "$memory" ] || memory=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$memory")
trap 'rm -rf "$work"' EXIT
[ -n "$shot" ] || shot=$work/main-window.png

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$folder/sealpost" &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sealpost 3\.0$' | head -n 1) || {
    echo "the main window did not appear"; kill "$pid" 2>/dev/null; exit 1; }
sleep 0.5 # let the first paint finish
import -window "$window" "$shot"
colours=$(identify -format '%k' "$shot")
if [ "$colours" -lt 8 ]; then
    echo "the screenshot is blank ($colours colours)"; kill "$pid"; exit 1
fi

# Debian's own Python carries the X library (python3-xlib).
/usr/bin/python3 "$here/close_window.py" "$window"
status=0
timeout 20 tail --pid="$pid" -f /dev/null || { echo "the program did not end"; kill "$pid"; exit 1; }
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then echo "the program ended with status $status"; exit 1; fi
if [ -n "$(ls -A "$XDG_RUNTIME_DIR")" ]; then
    echo "left behind:"; ls -A "$XDG_RUNTIME_DIR"; exit 1
fi
echo "main window shown ($colours colours in $shot) and closed cleanly"
