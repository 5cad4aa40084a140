#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the desktop program through bin/sealpost
# on a real X server (run it under xvfb-run): its window must appear and close cleanly.
#   installed_window.sh BUILD-FOLDER X11-SMOKE-SCRIPT
set -euo pipefail
build=$1
smoke=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
cd "$work"
"$smoke" "$work/prefix/bin"
