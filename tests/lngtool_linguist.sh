#!/usr/bin/env bash
# Imports over a complete translation from files real tools wrote: a TS file rewritten by Qt's
# lconvert with vanished, obsolete, unfinished and length-variant messages, and lconvert's PO
# merged by msgmerge against the tool's own template. Nothing of the translation is lost.
# Usage: lngtool_linguist.sh LNGTOOL LCONVERT REFERENCE TRANSLATION (stored language files)
set -euo pipefail
tool=$(realpath "$1") lconvert=$2 reference=$(realpath "$3") translation=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tool" descramble "$translation" full.txt
lines=$(wc -l < full.txt)
"$tool" export-ts "$translation" --reference "$reference" -o x.ts
# Messages 3 and 4 retired, 5 an unfinished guess, 6 emptied unfinished, 7 in length variants
# (the translation first, a short form after).
python3 - x.ts edited.ts <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
parts = re.split(r"(<translation[^>]*>.*?</translation>|<translation[^>]*/>)", text, flags=re.S)
n = 0
for i in range(1, len(parts), 2):
    n += 1
    body = re.sub(r"^<translation[^>]*>|</translation>$", "", parts[i])
    if n == 3:
        parts[i] = '<translation type="vanished">' + body + "</translation>"
    elif n == 4:
        parts[i] = '<translation type="obsolete">' + body + "</translation>"
    elif n == 5:
        parts[i] = '<translation type="unfinished">a guess</translation>'
    elif n == 6:
        parts[i] = '<translation type="unfinished"></translation>'
    elif n == 7:
        parts[i] = ('<translation variants="yes"><lengthvariant>' + body +
                    "</lengthvariant><lengthvariant>short</lengthvariant></translation>")
open(sys.argv[2], "w", encoding="utf-8").write("".join(parts))
PY
"$lconvert" -i edited.ts -o linguist.ts # as Qt's tools write it
grep -q 'type="vanished"' linguist.ts && grep -q 'type="obsolete"' linguist.ts
grep -q '<lengthvariant>short</lengthvariant>' linguist.ts
cp "$translation" kept.lng
"$tool" import-ts linguist.ts -o kept.lng --keep-retired 2> kept.txt
cat kept.txt
cmp kept.lng "$translation" || { echo "lines lost or changed with --keep-retired"; exit 1; }
grep -q "length variants: the first of 2 taken" kept.txt
grep -q "a guess" kept.txt
cp "$translation" named.lng
"$tool" import-ts linguist.ts -o named.lng 2> named.txt
"$tool" descramble named.lng named.txt.lng
[[ $(wc -l < named.txt.lng) == $((lines - 2)) ]]
[[ $(grep -c "is not written" named.txt) == 2 ]] || { cat named.txt; exit 1; }
# lconvert's PO of the tool's TS merges with the tool's template: nothing fuzzy, nothing lost.
"$lconvert" -i x.ts -o from-ts.po
msgfmt -c --check-format -o /dev/null from-ts.po
"$tool" export-pot "$reference" -o ref.pot
msgmerge --quiet -o merged.po from-ts.po ref.pot
fuzzy=$(msgattrib --only-fuzzy --no-obsolete merged.po | grep -c '^msgctxt' || true)
[[ $fuzzy == 0 ]] || { echo "msgmerge made $fuzzy entries fuzzy"; exit 1; }
cp "$translation" merged.lng
"$tool" import-po merged.po -o merged.lng
"$tool" diff "$reference" merged.lng
# An older TS with a context name: lconvert writes "name|~~KEY" under X-Qt-Contexts; read as is,
# and after msgmerge against the template (plain "~KEY" under that header) the guesses keep the
# translation.
sed 's#<name/>#<name>vornaxel.033</name>#' x.ts > named-context.ts
"$lconvert" -i named-context.ts -o qt.po
grep -q 'X-Qt-Contexts: true' qt.po
cp "$translation" qt.lng
"$tool" import-po qt.po -o qt.lng
cmp qt.lng "$translation"
msgmerge --quiet -o qt-merged.po qt.po ref.pot
"$tool" import-po qt-merged.po -o qt.lng 2> /dev/null
"$tool" diff "$reference" qt.lng
# Without its header, lconvert's context is read as its key, never written as one.
grep -v 'X-Qt-Contexts' qt.po > headless.po
rm -f headless.lng
"$tool" import-po headless.po -o headless.lng 2> headless.txt
grep -q "read as its key" headless.txt
"$tool" descramble headless.lng | grep -q '|' && { echo "a context became a key"; exit 1; }
echo "imports over $(basename "$translation"): $lines lines, none lost"
