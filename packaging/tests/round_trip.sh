#!/usr/bin/env bash
# A message and an appended file out and back through BIN-FOLDER/sealpost-cli, run from a
# working folder of its own, so that only the programs' own location can lead them to their
# libraries and data.
#   round_trip.sh BIN-FOLDER WORK-FOLDER
set -euo pipefail
bin=$1
here=$2
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$here/received"
cd "$here"
head -c 5000 /dev/urandom >report.bin
export SEALPOST_KEY='correct horse battery staple'
"$bin/sealpost-cli" encrypt -o message.zip --text 'Meet at noon.' --append report.bin 2>encrypt.log ||
    { cat encrypt.log; fail "encrypt through $bin"; }
"$bin/sealpost-cli" decrypt message.zip --folder received >text.out 2>decrypt.log ||
    { cat decrypt.log; fail "decrypt through $bin"; }
[ "$(cat text.out)" = 'Meet at noon.' ] || fail "the text came back as: $(cat text.out)"
cmp -s report.bin received/report.bin || fail "the appended file did not come back"
