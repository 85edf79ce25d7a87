#!/usr/bin/env bash
# Writes an installation source for setup from a build: the sample product from
# samples/setup-source, setup itself with its language files, and the converter with its language
# files and help pages when they were built. setup installs from the folder its program file is in.
# Usage: bash scripts/setup-source.sh BUILD_DIR FOLDER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR FOLDER" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$1/bin
source=$2
# The shipped languages (lang/languages.txt).
numbers=$(awk '/^[0-9]/ { print $1 }' "$root/lang/languages.txt")
setup_files=(setup) converter_files=(vornaxel)
for n in $numbers; do
    setup_files+=("setup.$n")
    converter_files+=("vornaxel.$n" "HELP$n.html")
done

for file in "${setup_files[@]}"; do
    [ -e "$bin/$file" ] || { echo "$0: $bin/$file is missing; build setup first." >&2; exit 1; }
done
# Only a folder this script made before (it holds the script's own marker) is emptied: a real
# installation source holds setup.exe too, and the user's files in it must stay.
marker=.made-by-setup-source
if [ -e "$source" ] && [ -n "$(ls -A "$source")" ] && [ ! -e "$source/$marker" ]; then
    echo "$source exists and was not made by this script; choose another folder." >&2
    exit 1
fi
rm -rf "$source"
mkdir -p "$source"
touch "$source/$marker"
cp -a "$root/samples/setup-source/." "$source/"
for file in "${setup_files[@]}"; do
    cp -a "$bin/$file" "$source/"
done
for file in "${converter_files[@]}"; do
    if [ -e "$bin/$file" ]; then
        cp -a "$bin/$file" "$source/"
    fi
done
# The converter's picture beside it: its menu item shows it.
if [ -e "$bin/vornaxel" ]; then
    cp "$root/dist/icons/hicolor/48x48/apps/vornaxel.png" "$source/vornaxel.png"
fi
