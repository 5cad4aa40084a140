#!/usr/bin/env bash
# The menu entry passes desktop-file-validate and offers "Open with Sealpost" for ZIP files.
# Being listed for a type does not make Sealpost its default handler: that takes a mimeapps
# list, which the program does not ship.
#   desktop_entry.sh DESKTOP-FILE-VALIDATE DESKTOP-FILE
set -euo pipefail
validate=$1
entry=$2
fail() { echo "FAIL: $*"; exit 1; }

report=$("$validate" "$entry" 2>&1) || { echo "$report"; fail "desktop-file-validate"; }
# Hints suggest more categories than the three the entry is meant to have.
if grep -v ': hint: ' <<<"$report" | grep -q .; then echo "$report"; fail "desktop-file-validate warns"; fi

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec)" = 'sealpost %f' ] || fail "Exec=$(value Exec)"
[ "$(value GenericName)" = 'Message encryption' ] || fail "GenericName=$(value GenericName)"
[ "$(value Categories)" = 'Utility;Security;Qt;' ] || fail "Categories=$(value Categories)"
[ "$(value Icon)" = sealpost ] || fail "Icon=$(value Icon)"
[[ ";$(value MimeType)" == *";application/zip;"* ]] || fail "MimeType=$(value MimeType)"
for key in Name Comment Keywords; do
    [ -n "$(value $key)" ] || fail "no $key"
done
echo "desktop entry valid"
