#!/usr/bin/env bash
# A language file through the translation tools' formats and back: export to PO and TS (with a
# reference language), import again and compare byte for byte; msgfmt checks the PO as Poedit
# does, lconvert must read the TS. Usage: lngtool_exchange.sh LNGTOOL LCONVERT FILE REFERENCE
# (a FILE ending in .txt is a plain source, scrambled first).
set -euo pipefail
tool=$1 lconvert=$2 file=$3 reference=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $file == *.txt ]]; then
    "$tool" scramble "$file" "$work/lang.049"
    file=$work/lang.049
fi
# A file of the UTF-8 form (its byte-order mark) is written back in that form.
form=()
[[ $(head -c3 "$file" | od -An -tx1 | tr -d ' \n') == efbbbf ]] && form=(--utf8)
for format in po ts; do
    "$tool" export-$format "$file" --reference "$reference" -o "$work/x.$format"
    "$tool" import-$format "$work/x.$format" "${form[@]}" -o "$work/back.$format"
    cmp "$file" "$work/back.$format"
done
msgfmt -c --check-format -o /dev/null "$work/x.po"
# lconvert's PO of the TS comes back as the same file.
"$lconvert" -i "$work/x.ts" -o "$work/from-ts.po"
"$tool" import-po "$work/from-ts.po" "${form[@]}" -o "$work/back-lconvert"
cmp "$file" "$work/back-lconvert"
# What lconvert read is every message: as many entries as the language file has lines.
lines=$("$tool" descramble "$file" | wc -l)
# (every msgid but the header's: a line with an empty key has no msgctxt in lconvert's PO)
entries=$(($(grep -c '^msgid' "$work/from-ts.po") - 1))
[[ $lines == "$entries" ]] || { echo "lconvert read $entries of $lines messages"; exit 1; }
echo "round trips of $(basename "$file"): $lines lines"
