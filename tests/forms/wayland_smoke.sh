#!/usr/bin/env bash
# The built program under a Wayland compositor (weston, headless): its main window maps on the
# compositor with its caption, and pressing Quit through the accessibility bus, as a screen
# reader or a user would, ends it with status 0 and no temporary folder left behind. Once with
# the Wayland platform asked for, once with nothing but WAYLAND_DISPLAY to go by, as a Wayland
# desktop session without Xwayland starts it.
#   wayland_smoke.sh PROGRAM-FOLDER QT-PLUGIN-FOLDER
# Skips (77) where weston, Qt's Wayland plugin, D-Bus or the accessibility bus is missing.
set -euo pipefail
folder=$1
plugins=$2
here=$(cd "$(dirname "$0")" && pwd)
title='Sealpost 3.0'

if [ "${1:-}" != --in-session ]; then
    missing=()
    command -v weston >/dev/null || missing+=(weston)
    [ -e "$plugins/platforms/libqwayland-generic.so" ] || missing+=(qt6-wayland)
    command -v dbus-run-session >/dev/null || missing+=(dbus)
    [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing+=(at-spi2-core)
    # Debian's own Python carries the D-Bus binding (python3-dbus).
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || missing+=(python3-dbus)
    if [ ${#missing[@]} -ne 0 ]; then
        echo "skipped: not installed: ${missing[*]}"
        exit 77
    fi
    # The session's runtime folder holds the compositor's socket, the accessibility bus and
    # the program's temporary folders; in memory where there is memory to hold them, as the
    # program prefers.
    base=/tmp
    [ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
    runtime=$(mktemp -d -p "$base" sealpost-wayland.XXXXXX)
    trap 'rm -rf "$runtime"' EXIT
    status=0
    # A session of its own: its own bus, and the accessibility bus that bus starts.
    env -u AT_SPI_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime" \
        dbus-run-session -- "$0" --in-session "$folder" "$plugins" || status=$?
    exit "$status"
fi

folder=$2
quit=$(sed -n 's/^36\.0=//p' "$folder/slp.dat")
[ -n "$quit" ] || { echo "no caption for the Quit button in $folder/slp.dat"; exit 1; }
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The compositor's own record: the client that titled a toplevel acknowledged its first
# configure and then committed a buffer to that toplevel's surface, which maps it.
mapped_on_compositor() {
    awk -v title="set_title(\"$1\")" '
        function id(word) { sub(/^[a-z_0-9]+@/, "", word); sub(/[^0-9].*$/, "", word); return word }
        $5 != "rq" { next }
        { client = $4; request = $6 }
        request ~ /\.get_xdg_surface\(new$/ { surface_of[client, id($8)] = "wl_surface@" id($9) }
        request ~ /^xdg_surface@[0-9]+\.get_toplevel\(new$/ { xdg_of[client, id($8)] = id(request) }
        owner == "" && index($0, title) {
            owner = client; xdg = xdg_of[client, id(request)]; surface = surface_of[client, xdg] }
        client != owner { next }
        xdg != "" && index(request, "xdg_surface@" xdg ".ack_configure(") == 1 { acked = 1 }
        acked && index(request, surface ".attach(wl_buffer@") == 1 { attached = 1 }
        attached && request == surface ".commit()" { mapped = 1 }
        END { exit !mapped }' "$2"
}

# run NAME ENVIRONMENT...: the program under a fresh compositor, shown and quit.
run() {
    local name=$1
    shift
    local socket=wayland-sealpost-$name log=$XDG_RUNTIME_DIR/weston-$name.log
    weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
        --debug --logger-scopes=proto --log="$log" >"$XDG_RUNTIME_DIR/weston-$name.out" 2>&1 &
    local compositor=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || {
        fail "$name: weston did not start"; cat "$XDG_RUNTIME_DIR/weston-$name.out"; return; }

    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" TMPDIR="$XDG_RUNTIME_DIR" \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" "$folder/sealpost" \
        >"$XDG_RUNTIME_DIR/sealpost-$name.out" 2>&1 &
    local pid=$! status=0
    if ! /usr/bin/python3 "$here/atspi_window.py" wait-shown Sealpost "$title" 30; then
        fail "$name: the main window did not show"
    elif ! mapped_on_compositor "$title" "$log"; then
        fail "$name: the compositor did not map the window"
    elif ! /usr/bin/python3 "$here/atspi_window.py" press Sealpost "$quit"; then
        fail "$name: Quit could not be pressed"
    elif ! timeout 20 tail --pid="$pid" -f /dev/null; then
        fail "$name: the program did not end on Quit"
    else
        wait "$pid" || status=$?
        [ "$status" -eq 0 ] || fail "$name: the program ended with status $status"
    fi
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" || true
    fi
    if compgen -G "$XDG_RUNTIME_DIR/temp_slp*" >/dev/null; then
        fail "$name: left behind: $(ls -d "$XDG_RUNTIME_DIR"/temp_slp*)"
    fi
    kill "$compositor"
    wait "$compositor" || true
    if [ "$failed" -ne 0 ]; then
        cat "$XDG_RUNTIME_DIR/sealpost-$name.out"
    else
        echo "$name: main window mapped by weston and quit with status 0, nothing left behind"
    fi
}

run wayland-asked QT_QPA_PLATFORM=wayland
run wayland-display-only
exit $failed
