#!/bin/sh
# A message with an appended file, encrypted and decrypted again by sealpost-cli as a script
# would use it; the text and the file must come back byte for byte.
set -eu
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SEALPOST_KEY="correct horse battery staple"
printf 'Meet at noon.\nBring the papers.\n' > text.txt
head -c 300000 /dev/urandom > papers.bin
"$cli" encrypt -o message.zip --text-file text.txt --append papers.bin 2>/dev/null
mkdir received
"$cli" decrypt message.zip --folder received > text.out 2>/dev/null
cmp text.txt text.out
cmp papers.bin received/papers.bin
echo "round trip: text and appended file identical"
