#!/usr/bin/env bash
# The program without a display, or with an option it does not know (its toolkit's included),
# says why in its own words and ends with the usage status 2, before any window or plugin
# is loaded: never the toolkit's abort (status 134, "Reinstalling the application ...").
#   start_refusals.sh PROGRAM-FOLDER
set -uo pipefail
folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# entry NUMBER [LANGUAGE-INDEX]: a text of the program text, English unless told.
entry() { sed -n "s/^$1\.${2:-0}=//p" "$folder/slp.dat"; }
no_display=$(entry 544)
unknown_option=$(entry 481)

# An X display number nobody serves; a Wayland socket name nobody serves is any in $work.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# expect NAME TEXT ENV-ARGS... -- PROGRAM-ARGS...
expect() {
    local name=$1 text=$2
    shift 2
    local environment=()
    while [ "$1" != -- ]; do environment+=("$1"); shift; done
    shift
    # The locale's language, not a language the user once picked in the window.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL \
        LC_MESSAGES=C.UTF-8 XDG_CONFIG_HOME="$work/config" "${environment[@]}" \
        timeout 30 "$folder/sealpost" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne 2 ] || ! grep -qF -- "$text" "$work/err" || grep -q 'Reinstalling' "$work/err"; then
        echo "FAIL $name: status $status"; cat "$work/err"; failed=1
    else
        echo "ok   $name"
    fi
}

expect "no display" "$no_display" --
expect "xcb without a display" "$no_display" QT_QPA_PLATFORM=xcb --
expect "a display nobody serves" "$no_display" "DISPLAY=:$free" --
expect "wayland without a display" "$no_display" QT_QPA_PLATFORM=wayland "XDG_RUNTIME_DIR=$work" --
expect "a Wayland display nobody serves" "$no_display" "XDG_RUNTIME_DIR=$work" \
    WAYLAND_DISPLAY=wayland-nobody --
expect "a Wayland display nobody serves, wayland asked" "$no_display" "XDG_RUNTIME_DIR=$work" \
    WAYLAND_DISPLAY=wayland-nobody QT_QPA_PLATFORM=wayland --
expect "unknown option" "$unknown_option --bogus" QT_QPA_PLATFORM=offscreen -- --bogus
expect "unknown option, no display" "$unknown_option --bogus" -- --bogus
expect "plugin folder option" "$unknown_option -platformpluginpath" QT_QPA_PLATFORM=offscreen \
    -- -platformpluginpath "$work"
expect "style option" "$unknown_option -style=fusion" QT_QPA_PLATFORM=offscreen -- -style=fusion
expect "platform option" "$unknown_option -platform" "DISPLAY=:$free" -- -platform offscreen
expect "reverse option" "$unknown_option -reverse" QT_QPA_PLATFORM=offscreen -- -reverse
# In the language the window would speak.
expect "no display, in German" "$(entry 544 1)" LC_MESSAGES=de_DE.UTF-8 --
expect "unknown option, in French" "$(entry 481 5) --bogus" LANGUAGE=fr QT_QPA_PLATFORM=offscreen \
    -- --bogus
mkdir -p "$work/config/Sealpost"
printf '[General]\nlanguage=it\n' >"$work/config/Sealpost/Sealpost.conf"
expect "no display, in the language picked before" "$(entry 544 4)" LC_MESSAGES=de_DE.UTF-8 --
exit $failed
