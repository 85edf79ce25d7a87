#!/usr/bin/env bash
# vornaxel-lngtool on a language file of 600,000 lines (about 33 MB), every command measured with
# /usr/bin/time beside msgfmt --check on the same PO. Bounds: check within 1 s of processor time
# and 50 MB; every other command within 4 times the language file's size in memory ("over" marks
# one beyond it), which for an import is stricter than 4 times the PO or TS it reads (both ratios
# are shown). Enforced (failing the run) for every command but msgfmt; an import is measured
# once into a new file and once over the file it replaces (whose translations it reads).
# Usage: lngtool_bench.sh LNGTOOL [LINES [BUILD_TYPE]] (a Debug build's bounds are not enforced)
set -euo pipefail
tool=$(realpath "$1") lines=${2:-600000} config=${3:-Release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$lines" <<'PY'
import random, sys
random.seed(1)
words = "Datei Tabelle Termin Kalender Feld Wert Ansicht Fenster Export Import Sprache".split()
with open("plain.txt", "w", encoding="cp1252", newline="") as f, \
        open("ref.txt", "w", encoding="cp1252", newline="") as r:
    for i in range(int(sys.argv[1])):
        t = " ".join(random.choice(words) for _ in range(4))
        f.write(f"~KEY_{i:06d}=\u00dcbersetzung {t} %1\r\n")
        r.write(f"~KEY_{i:06d}=Translation {t} %1\r\n")
PY
"$tool" scramble plain.txt big.049
"$tool" scramble ref.txt big.044
size=$(stat -c %s big.049)
failed=0
measure() { # NAME LIMIT_KB CPU_LIMIT_S ENFORCED COMMAND... (INPUT: the file it reads)
    local name=$1 limit=$2 cpu=$3 enforced=$4
    shift 4
    local input=${INPUT:-big.049}
    /usr/bin/time -f "%U %S %M %e" -o t.txt "$@" > /dev/null 2>&1 || true
    read -r user sys kb wall < <(tail -n 1 t.txt)
    local seconds
    seconds=$(python3 -c "print(round($user + $sys, 2))")
    local verdict=ok
    if ((kb > limit)) || ! python3 -c "import sys; sys.exit(0 if $seconds <= $cpu else 1)"; then
        verdict=over
        [[ $enforced == yes && $config != Debug ]] && failed=1
    fi
    printf '%-28s %7.2f s cpu %7.2f s wall %8d KB  %5.1fx file %5.1fx %-7s %s\n' "$name" \
        "$seconds" "$wall" "$kb" "$(python3 -c "print($kb * 1024 / $size)")" \
        "$(python3 -c "print($kb * 1024 / $(stat -c %s "$input"))")" "$input" "$verdict"
}
four=$((size * 4 / 1024))
echo "file: $lines lines, $size bytes ($config build)"
measure "check" 51200 1 yes "$tool" check big.049
measure "check --reference" $four 2 yes "$tool" check big.049 --reference big.044
measure "export-po --reference" $four 10 yes "$tool" export-po big.049 --reference big.044 -o x.po
INPUT=x.po measure "msgfmt --check (same PO)" 999999999 999 no msgfmt --check -o /dev/null x.po
INPUT=x.po measure "import-po" $four 10 yes "$tool" import-po x.po -o back.049
INPUT=x.po measure "import-po (over the file)" $four 10 yes "$tool" import-po x.po -o back.049
measure "export-ts --reference" $four 10 yes "$tool" export-ts big.049 --reference big.044 -o x.ts
INPUT=x.ts measure "import-ts" $four 10 yes "$tool" import-ts x.ts -o back-ts.049
INPUT=x.ts measure "import-ts (over the file)" $four 10 yes "$tool" import-ts x.ts -o back-ts.049
measure "diff" $four 10 yes "$tool" diff big.049 big.044
measure "descramble" $four 10 yes "$tool" descramble big.049 plain2.txt
cmp back.049 big.049
cmp back-ts.049 big.049
exit $failed
