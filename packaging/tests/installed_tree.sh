#!/usr/bin/env bash
# Installs the build into a fresh prefix (a space in its path) and uses it as a user would:
# through the links in bin/, from another working folder, then again after moving the whole
# tree. The programs must find their libraries and data through their own resolved location.
#   installed_tree.sh BUILD-FOLDER
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/installed tree"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

folder=lib/sealpost
expected=(
    "$folder/sealpost" "$folder/sealpost-cli"
    "$folder/libtumbler.so" "$folder/libutilpack.so" "$folder/libutilpack20.so"
    "$folder/libsqueeze.so" "$folder/libdigestlib.so" "$folder/slp.dat" "$folder/slp_help.txt"
    share/applications/sealpost.desktop share/metainfo/org.sealpost.sealpost.metainfo.xml
    share/icons/hicolor/scalable/apps/sealpost.svg
    share/man/man1/sealpost.1.gz share/man/man1/sealpost-cli.1.gz
    share/bash-completion/completions/sealpost-cli
    share/doc/sealpost/copyright share/doc/sealpost/changelog.Debian.gz
    share/lintian/overrides/sealpost
)
for language in de es pt it fr; do
    expected+=("$folder/slp_help.$language.txt")
done
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/sealpost.png")
done
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
for program in sealpost sealpost-cli; do
    link=$prefix/bin/$program
    [ -L "$link" ] || fail "bin/$program is not a link"
    [ "$(readlink "$link")" = "../$folder/$program" ] || fail "bin/$program -> $(readlink "$link")"
done
# Listed for ZIP files, never their default handler: no mimeapps list comes with the program.
[ -z "$(find "$prefix" -name '*mimeapps.list')" ] || fail "a mimeapps list was installed"

# No path into the build tree may survive installation: the tree would work only here.
for binary in "$prefix/$folder"/sealpost* "$prefix/$folder"/*.so; do
    runpath=$(readelf -d "$binary" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    # shellcheck disable=SC2016 # the literal word the loader expands
    case $runpath in '' | '$ORIGIN') ;; *) fail "$(basename "$binary") searches $runpath" ;; esac
done

round_trip() { "$here/round_trip.sh" "$1" "$work/$2"; }

"$prefix/bin/sealpost-cli" --help >"$work/help.txt" || fail "sealpost-cli --help through the link"
grep -q '^Usage:' "$work/help.txt" || fail "the help text is missing (program text not found?)"
round_trip "$prefix/bin" through-links

# A link to the link, in a folder of the user's, as ~/bin/ would hold.
mkdir "$work/own bin"
ln -s "$prefix/bin/sealpost-cli" "$work/own bin/sealpost-cli"
round_trip "$work/own bin" through-two-links

# The tree moved as a whole keeps working: its links are relative.
mv "$prefix" "$work/moved tree"
round_trip "$work/moved tree/bin" after-moving
echo "installed tree works through its links, also after moving"
