#!/usr/bin/env bash
# The manual pages render without a warning from groff, and sealpost-cli's page documents
# every option and exit status that the tool's own --help lists, and the genkey command.
#   manual_pages.sh PROGRAM-FOLDER PAGE...
set -euo pipefail
programs=$1
shift
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in "$@"; do
    name=$(basename "$page")
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err" ||
        fail "man could not render $name"
    [ ! -s "$work/$name.err" ] || { cat "$work/$name.err"; fail "$name renders with warnings"; }
    grep -q '^EXIT STATUS' "$work/$name.txt" || fail "$name has no EXIT STATUS section"
    grep -q '^EXAMPLES' "$work/$name.txt" || fail "$name has no EXAMPLES section"
done

cli_page=$(find "$work" -name 'sealpost-cli.1*.txt')
[ -n "$cli_page" ] || fail "no page sealpost-cli.1 given"
"$programs/sealpost-cli" --help >"$work/help.txt"
# Rendered text joins hyphenated words with U+2010; the search wants them as typed.
sed 's/\xe2\x80\x90/-/g' "$cli_page" | tr -s ' \n' ' ' >"$work/page.txt"
for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' "$work/help.txt" | tr -d ' [' | sort -u); do
    grep -qF -- " $option" "$work/page.txt" || fail "sealpost-cli(1) does not document $option"
done
for word in encrypt decrypt checksum genkey help SEALPOST_KEY; do
    grep -qw -- "$word" "$work/page.txt" || fail "sealpost-cli(1) does not mention $word"
done
while read -r status; do
    grep -qE "^ {7}$status +[A-Z]" "$cli_page" || fail "sealpost-cli(1) does not list exit status $status"
done < <(sed -n 's/^  \([0-9]\)  .*/\1/p' "$work/help.txt")
echo "manual pages render cleanly and cover every option and exit status"
