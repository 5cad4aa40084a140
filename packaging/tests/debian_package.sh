#!/usr/bin/env bash
# Builds the Debian package from a finished build with CPack, checks it with lintian, and
# uses it unpacked into a temporary root: help and a round trip through /usr/bin's links.
#   debian_package.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name 'sealpost_*.deb')
[ -n "$deb" ] || fail "cpack made no package"
cp "$deb" "$build/"
echo "-- $(basename "$deb"), installs:"
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +\.\//, ""); print }' | grep -v '/$'

# Dependencies come from the binaries' own needs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "-- Depends: $depends"
for package in libqt6widgets6 libqt6core6 libzstd1 libssl3 libc6 qt6-qpa-plugins; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package"
done
# A Wayland session shows the window natively when Qt's Wayland platform is there; the mail
# program is reached through xdg-utils.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "-- Recommends: $recommends"
for package in qt6-wayland xdg-utils; do
    [[ ", $recommends," == *", $package"[\ ,]* ]] || fail "Recommends lacks $package"
done

# Qt's own texts in the program's language: recommended, as the program works without them.
[[ ", $recommends," == *", qt6-translations-l10n"[\ ,]* ]] || fail "Recommends lacks qt6-translations-l10n"

# No errors. Each warning kept is a known one, for the reason given beside it.
kept_warnings=(
    # Not uploaded to Debian, so there is no bug asking for the package to close.
    initial-upload-closes-no-bugs
    # CPack adds ldconfig to postinst and postrm for any library under /usr/lib. The call does
    # no harm; the programs load their libraries from their own folder, not through ldconfig.
    maintscript-calls-ldconfig
)
root_option=()
[ "$(id -u)" -ne 0 ] || root_option=(--allow-root)
lintian "${root_option[@]}" --fail-on none "$deb" >"$work/lintian.txt" 2>&1 || true
echo "-- lintian:"
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi
while read -r tag; do
    [[ " ${kept_warnings[*]} " == *" $tag "* ]] || fail "lintian warns: $tag"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian.txt")

# The unpacked package on its own: /usr/bin/sealpost-cli is a link into /usr/lib/sealpost.
root=$work/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/sealpost-cli" --help >"$work/help.txt" || fail "sealpost-cli --help from the package"
grep -q '^Usage:' "$work/help.txt" || fail "the help text is missing from the package's program"
"$here/round_trip.sh" "$root/usr/bin" "$work/round-trip"
echo "package built, lintian clean of errors, and a round trip from the unpacked package works"
