#!/usr/bin/env bash
# Runs some tests of a test program as the unprivileged user "nobody". Permissions do not bind
# the superuser, so tests of refused access skip themselves under root, which is how CI runs;
# here they run anyway. Exits 77 (skipped) when not root: the ordinary run covers them then.
#   run_unprivileged.sh TEST_PROGRAM GTEST_FILTER
set -euo pipefail
program=$1
filter=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the ordinary test run covers $filter"
    exit 77
fi
if ! uid=$(id -u nobody 2>/dev/null) || ! gid=$(id -g nobody) || ! command -v setpriv >/dev/null; then
    echo "no user nobody or no setpriv to become it"
    exit 77
fi

# The program folder may lie where nobody cannot reach (under /root): run a copy of what the
# test needs, the program beside the libraries and program text it loads from its own folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$(dirname "$program")
mkdir "$work/bin" "$work/tmp"
cp "$program" "$folder"/*.so "$folder"/*.dat "$work/bin/"
chmod -R a+rX "$work"
chown "$uid:$gid" "$work/tmp"

status=0
output=$(cd "$work/tmp" && env -u XDG_RUNTIME_DIR HOME="$work/tmp" TMPDIR="$work/tmp" \
    setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    "$work/bin/$(basename "$program")" --gtest_filter="$filter" 2>&1) || status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || exit "$status"
# A test that skipped again, or a filter that matched nothing, checked nothing.
if grep -q '^\[  SKIPPED \]' <<<"$output" || ! grep -q '^\[  PASSED  \] [1-9]' <<<"$output"; then
    echo "the tests did not run as $uid"
    exit 1
fi
