#!/usr/bin/env bash
# Usage: check_exports.sh LIBRARY SYMBOL...
# Passes when the library's dynamic symbol table defines exactly the given functions.
set -euo pipefail
lib=$1; shift
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | grep -v '^$' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)
if [ "$actual" != "$expected" ]; then
    echo "exports of $lib differ from the interface:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
echo "$lib exports exactly: $(echo $expected)"
