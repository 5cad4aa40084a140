#!/usr/bin/env bash
# sealpost-cli's bash completion, as bash calls it: commands, each command's options, files
# where a file is expected and only folders for --folder.
#   bash_completion.sh COMPLETION-FILE [BASH-COMPLETION-LIBRARY]
set -uo pipefail
completion=$1
library=${2:-/usr/share/bash-completion/bash_completion}
[ -f "$library" ] || { echo "bash-completion is not installed ($library)"; exit 77; }
# shellcheck disable=SC1090
source "$library"
# shellcheck disable=SC1090
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir received
touch message.zip key.txt

# What bash would offer after the words of LINE (a trailing space starts a new word).
offers() {
    local line=$1
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _sealpost_cli sealpost-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
while IFS='|' read -r line expected; do
    [ -z "$line" ] && continue
    actual=$(offers "$line")
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: '$line' offers '$actual', expected '$expected'"
        failures=$((failures + 1))
    fi
done <<'CASES'
sealpost-cli |checksum decrypt encrypt genkey help
sealpost-cli de|decrypt
sealpost-cli -|--help -h
sealpost-cli encrypt -|--append --help --key-file --mail --output --text --text-file -o
sealpost-cli encrypt --text-file key.txt --te|--text
sealpost-cli encrypt --append |key.txt message.zip received
sealpost-cli encrypt -o |key.txt message.zip received
sealpost-cli encrypt --text |
sealpost-cli decrypt |key.txt message.zip received
sealpost-cli decrypt message.zip --f|--folder --force
sealpost-cli decrypt message.zip --folder |received
sealpost-cli decrypt message.zip --folder=|received
sealpost-cli decrypt message.zip --key-file |key.txt message.zip received
sealpost-cli checksum -|--help --key-file
sealpost-cli genkey -|--help --key-file
sealpost-cli genkey --key-file |key.txt message.zip received
CASES
[ "$failures" -eq 0 ] || exit 1
echo "completion offers commands, options, files and folders"
