#!/usr/bin/env bash
# Usage: check_run_paths.sh BUILD-FOLDER
# Passes when no program or library of the build tree (BUILD-FOLDER/bin), nor of the tree that
# "cmake --install" makes from it, has an empty or relative run-path entry: the dynamic linker
# reads those as the current folder, from which any library of a needed name would be loaded.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

failed=0
checked=0
check_folder() {
    local file entry paths
    for file in "$1"/*; do
        [ -f "$file" ] && [ ! -L "$file" ] || continue
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        checked=$((checked + 1))
        # Both tags: DT_RPATH and DT_RUNPATH, "Library runpath: [a:b]".
        while IFS= read -r paths; do
            IFS=: read -r -a entries <<<"$paths"
            # A trailing ":" leaves no element behind in the array: compare the count.
            if [ "${paths: -1}" = ":" ] || [ "${paths:0:1}" = ":" ] || [[ "$paths" == *::* ]]; then
                echo "$file: empty run-path entry in [$paths]"; failed=1; continue
            fi
            for entry in "${entries[@]}"; do
                case $entry in
                    /* | '$ORIGIN' | '$ORIGIN'/*) ;;
                    *) echo "$file: relative run-path entry '$entry' in [$paths]"; failed=1 ;;
                esac
            done
        done < <(readelf -d "$file" | sed -n 's/.*Library r[a-z]*path: \[\(.*\)\]$/\1/p')
    done
}
check_folder "$build/bin"
check_folder "$work/prefix/lib/sealpost"
[ "$checked" -gt 0 ] || { echo "no programs or libraries found"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "$checked programs and libraries: no empty or relative run-path entry"
