#!/usr/bin/env bash
# Usage: check_runtime_dependencies.sh BUILD_DIR PROGRAM... -- PIECE...
# Passes when building any one PROGRAM alone (cmake --build --target) also builds every PIECE
# it loads at run time: each PIECE (a library it loads, or the source of a data file copied
# beside it) is among the inputs of each PROGRAM in the Ninja graph.
set -euo pipefail
build=$(realpath "$1"); shift
programs=()
while [ "$1" != "--" ]; do programs+=("$1"); shift; done
shift
if [ ! -f "$build/build.ninja" ]; then
    echo "not a Ninja build folder ($build): the dependency graph cannot be read"
    exit 77
fi
status=0
for program in "${programs[@]}"; do
    inputs=$(ninja -C "$build" -t inputs "$(realpath -m --relative-to="$build" "$program")")
    for piece in "$@"; do
        # Ninja names what the build makes relative to the build folder, sources in full.
        if ! grep -qxF -e "$(realpath -m --relative-to="$build" "$piece")" -e "$piece" <<<"$inputs"; then
            echo "$(basename "$program") does not depend on $(basename "$piece")"
            status=1
        fi
    done
done
[ "$status" -ne 0 ] || echo "every program depends on: $(for p in "$@"; do basename "$p"; done | tr '\n' ' ')"
exit "$status"
