#!/usr/bin/env bash
# Installs what building and running the programs needs, builds the programs (with their language
# files and help pages, and the screenshot tool), and starts the main program. The tests, their
# packages and their build come with scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
bash scripts/build.sh -DBUILD_TESTING=OFF

# The program folder: program, language files and help pages side by side.
bin=$PWD/build/bin
# The picture taker is a tool of the build, not installed.
shooter=$PWD/build/tools/converter_shots
files=("$bin/vornaxel" "$bin/vornaxel-export" "$shooter")
for n in $(awk '/^[0-9]/ { print $1 }' lang/languages.txt); do # the shipped languages
    files+=("$bin/vornaxel.$n" "$bin/HELP$n.html")
done
for file in "${files[@]}"; do
    [ -e "$file" ] || { echo "run.sh: $file is missing; the build did not finish." >&2; exit 1; }
done
# A fresh copy of the sample tables to try exports on; the file list starts in this folder.
samples=$PWD/build/samples
shots=$PWD/build/screenshots

export_hint() {
    echo
    echo "Export a sample table from the command line:"
    echo "  $bin/vornaxel-export $samples/termine.dbf --date DATUM --text BETREFF --text ORT -o $samples/termine.dif"
    "$bin/vornaxel-export" "$samples/termine.dbf" --date DATUM --text BETREFF --text ORT -o "$samples/termine.dif"
    echo "Its first lines (code page 850, shown here as UTF-8):"
    head -n 3 "$samples/termine.dif" | iconv -f CP850 -t UTF-8 | tr -d '\r' | sed 's/^/  /'
}

# On the virtual display: start the program, take a picture once its window is up, end it.
on_virtual_display() {
    [ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$shots/.runtime"
    mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
    (cd "$samples" && exec "$bin/vornaxel") &
    pid=$!
    window=""
    for _ in $(seq 1 150); do
        window=$(xwininfo -root -tree 2>/dev/null | awk '/"Vornaxel"/ { print $1; exit }')
        if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; then
            break
        fi
        window=""
        sleep 0.2
    done
    status=0
    if [ -z "$window" ]; then
        echo "run.sh: the window of vornaxel did not appear." >&2
        status=1
    else
        sleep 1 # let it paint
        "$shooter" --window "$window" "$shots/vornaxel.png" >/dev/null || status=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return $status
}

rm -rf "$samples"
mkdir -p "$shots"
python3 scripts/make-samples.py "$samples" >/dev/null

if [ -n "${DISPLAY:-}" ]; then
    export_hint
    echo
    echo "Starting vornaxel in $samples ..."
    cd "$samples"
    exec "$bin/vornaxel"
fi

# No display: a virtual one, a picture of the window, and the command-line export.
echo "No display: starting vornaxel on a virtual display (Xvfb) ..."
export bin samples shots shooter
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f on_virtual_display); on_virtual_display"
echo "vornaxel started and showed its window; a screenshot is in $shots/vornaxel.png"
export_hint
