#!/usr/bin/env bash
# A translator's round trip with gettext's tools: the reference language as a template
# (export-pot), an older translation merged against it (msgmerge), the PO rewritten by a tool
# (msgcat), imported back (import-po). New keys arrive untranslated, a changed reference text
# leaves a fuzzy guess that is not taken, nothing else is lost.
# Usage: lngtool_merge.sh LNGTOOL REFERENCE TRANSLATION (stored language files)
set -euo pipefail
tool=$(realpath "$1") reference=$(realpath "$2") translation=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tool" descramble "$translation" full.txt
# The older translation lacks the second key and has one the reference no longer knows.
new_key=$(sed -n '2s/=.*//p' full.txt)
changed_key=$(sed -n '3s/=.*//p' full.txt)
old_value=$(sed -n '3s/^[^=]*=//p' full.txt | tr -d '\r')
{ sed '2d' full.txt; printf '~RETIRED_KEY=retired\r\n'; } > old.txt
"$tool" scramble old.txt old.lng
"$tool" export-po old.lng --reference "$reference" -o old.po
# The reference text of the third key changed since the older translation was made.
"$tool" descramble "$reference" ref.txt
sed "/^${changed_key}=/s/\r\$/.\r/" ref.txt > ref2.txt
"$tool" scramble ref2.txt ref2.lng
"$tool" export-pot ref2.lng -o ref.pot
grep -q 'msgstr "[^"]' ref.pot && { echo "the template holds a translation"; exit 1; }
msgmerge --quiet -o merged.po old.po ref.pot
msgcat --width=30 -o edited.po merged.po # a tool rewrites it: strings wrapped
cp old.lng out.lng
"$tool" import-po edited.po -o out.lng 2> report.txt
cat report.txt
"$tool" descramble out.lng out.txt
# Nothing lost: the keys of the reference, in its order.
"$tool" diff "$reference" out.lng
# The new key arrives untranslated; the fuzzy guess kept the older translation.
grep -qx "${new_key}=$(printf '\r')" out.txt || { echo "new key not untranslated"; exit 1; }
grep -qxF "${changed_key}=${old_value}"$'\r' out.txt ||
    { echo "fuzzy guess taken for $changed_key"; exit 1; }
grep -q "fuzzy or unfinished entries not taken as translations" report.txt
grep -q "RETIRED_KEY" out.txt && { echo "a retired entry came back"; exit 1; }
# Into a new file there is no earlier translation: the fuzzy guess stays untranslated.
"$tool" import-po edited.po -o fresh.lng 2> /dev/null
"$tool" descramble fresh.lng fresh.txt
grep -qx "${changed_key}=$(printf '\r')" fresh.txt ||
    { echo "fuzzy guess taken for $changed_key in a new file"; exit 1; }
[[ $(wc -l < out.txt) == $(wc -l < ref.txt) ]]
echo "merged: $(wc -l < out.txt) lines, new key $new_key untranslated, fuzzy $changed_key kept"
