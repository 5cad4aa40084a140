#!/usr/bin/env bash
# The measurements behind squeeze's compression parameters: size and time of zstd parameter sets
# beside gzip -9, xz -6 and zstd -19 on packages as large as the largest message (99,999 bytes
# of English text and an appended file of 2,027,520 bytes). Appended files: real English text
# (Debian's licence and copyright texts; rendered manual pages; Debian changelogs), office-like
# files (a .docx-like zip of deflated XML; the PDFs at hand, 0.4 MB), the benchmarks' text-like
# sample and random bytes. squeeze's rows are cold starts as in the command-line tool; cpu is
# processor time.
#   bench/compression_table.sh [BUILD_BIN_FOLDER]      (RUNS=9 by default)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bin=$(bench_bin "${1:-}")
runs=${RUNS:-9}
bench_temp work sealpost-compression
file_bytes=2027520
text_bytes=99999

# Real English text.
cat /usr/share/common-licenses/* /usr/share/doc/*/copyright 2>/dev/null > "$work/licenses.all"
for page in bash gcc cpp ssh ssh_config sshd_config gpg tar find rsync make grep sed gawk less \
    systemd.exec systemd.unit systemd.service apt apt-get dpkg ls cp git curl openssl ld gdb \
    objdump readelf xz zstd gzip bzip2 perl perlfunc perlre; do
    MANWIDTH=80 man -P cat "$page" 2>/dev/null || true
done > "$work/manuals.all"
for log in /usr/share/doc/*/changelog.Debian.gz; do zcat "$log" 2>/dev/null || true; done > "$work/changelogs.all"
head -c "$file_bytes" "$work/changelogs.all" > "$work/changelogs"
head -c "$file_bytes" "$work/licenses.all" > "$work/licenses"
head -c "$file_bytes" "$work/manuals.all" > "$work/manuals"
# The message text: English from further on in the licence texts.
dd if="$work/licenses.all" of="$work/message" bs=1 skip=2000000 count="$text_bytes" status=none

# Office-like: word/document.xml of a .docx made of the English texts' paragraphs, deflated as
# word processors do; and the PDF files on this machine.
python3 - "$work/manuals.all" "$work/licenses.all" "$work/docx" "$file_bytes" <<'PY'
import html, io, sys, zipfile
text = open(sys.argv[1], encoding="latin-1").read() + open(sys.argv[2], encoding="latin-1").read()
# Each paragraph once: a document does not repeat its licence texts as the copyright files do.
paragraphs = list(dict.fromkeys(p for p in text.split("\n\n") if p.strip()))
xml = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w='
       '"http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>']
for i, p in enumerate(paragraphs):
    xml.append('<w:p w:rsidR="00%06X"><w:pPr><w:pStyle w:val="Body"/></w:pPr><w:r><w:rPr>'
               '<w:lang w:val="en-GB"/></w:rPr><w:t xml:space="preserve">%s</w:t></w:r></w:p>'
               % (i * 7919 % 0xFFFFFF, html.escape(" ".join(p.split()))))
xml.append("</w:body></w:document>")
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types/>')
    z.writestr("word/document.xml", "".join(xml))
open(sys.argv[3], "wb").write(buffer.getvalue()[: int(sys.argv[4])])
PY
find /usr/share/doc -name '*.pdf' -print0 2>/dev/null | sort -z | xargs -0r cat > "$work/pdf.all"
head -c "$file_bytes" "$work/pdf.all" > "$work/pdf"
"$bin/tumbler_file" sample text "$file_bytes" "$work/textlike"
"$bin/tumbler_file" sample random "$file_bytes" "$work/random"

kinds="licenses manuals changelogs docx pdf textlike random"
# squeeze's parameter sets: zstd levels, then level 10 with a smaller hash table and a deeper
# search (the row match finder that levels 5 to 12 use here reads searchLog and hashLog only).
configs="level=3 level=6 level=8 level=9 level=10 level=11 level=12 level=19
level=10,hlog=21 level=10,hlog=20 level=10,slog=6,hlog=20 level=10,slog=6,hlog=19
level=10,slog=6,hlog=20,workers=2,job=half,ovlog=9"

for kind in $kinds; do
    cat "$work/message" "$work/$kind" > "$work/$kind.package"
    package="$work/$kind.package"
    for tool in "gzip -9" "xz -6" "zstd -19"; do
        name=${tool%% *}
        $tool -c "$package" > "$work/$kind.$name"
        bench_time "$work/c.json" "$tool -c $package > /dev/null" 2>/dev/null
        bench_time "$work/d.json" "${tool%% *} -d -c $work/$kind.$name > /dev/null" 2>/dev/null
        read -r c_ms c_cpu < <(bench_median_ms "$work/c.json")
        read -r d_ms _ < <(bench_median_ms "$work/d.json")
        echo "$kind|$tool|$(stat -c %s "$work/$kind.$name")|$c_ms|$c_cpu|$d_ms" >> "$work/rows"
    done
    # shellcheck disable=SC2086
    "$bin/squeeze_params" "$runs" "$package" $configs |
        while read -r config bytes c_ms c_cpu d_ms; do
            echo "$kind|squeeze $config|$bytes|$c_ms|$c_cpu|$d_ms" >> "$work/rows"
        done
    echo "$kind|(package)|$(stat -c %s "$package")|||" >> "$work/rows"
done

python3 - "$work/rows" <<'PY'
import sys
rows = [line.rstrip("\n").split("|") for line in open(sys.argv[1])]
kinds = list(dict.fromkeys(r[0] for r in rows))
for kind in kinds:
    mine = [r for r in rows if r[0] == kind]
    size = next(int(r[2]) for r in mine if r[1] == "(package)")
    base = next(int(r[2]) for r in mine if r[1] == "squeeze level=10")
    print(f"\n{kind} package, {size} bytes")
    print(f"| {'method':52} | {'bytes':>8} | {'vs lvl 10':>9} | {'comp ms':>7} | {'cpu ms':>7} | {'exp ms':>6} |")
    print(f"|{'-' * 54}|{'-' * 10}|{'-' * 11}|{'-' * 9}|{'-' * 9}|{'-' * 8}|")
    for r in mine:
        if r[1] == "(package)":
            continue
        print(f"| {r[1]:52} | {int(r[2]):8} | {int(r[2]) / base:9.4f} | {r[3]:>7} | {r[4]:>7} | {r[5]:>6} |")
PY
