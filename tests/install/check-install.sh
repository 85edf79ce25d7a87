#!/usr/bin/env bash
# Installs the build into a scratch prefix (cmake --install) and checks the installed tree: the
# programs in bin/ and nothing else, language files and help pages in share/vornaxel, the desktop
# files, and the installed vornaxel-export exporting a sample table away from the build tree.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR SOURCE_DIR SCRATCH_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$3
prefix=$scratch/prefix

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

check_programs() {
    local listed
    listed=$(cd "$prefix/bin" && ls -A | tr '\n' ' ')
    [ "$listed" = "vornaxel vornaxel-export vornaxel-lngtool " ] ||
        fail "bin/ should hold exactly the three programs, holds: $listed"
    [ ! -e "$prefix/bin/setup" ] || fail "setup belongs on installation sources, not in bin/"
}

check_shared_data() {
    local data=$prefix/share/vornaxel file number
    # Every shipped language (lang/languages.txt).
    for number in $(awk '/^[0-9]/ { print $1 }' "$source/lang/languages.txt"); do
        for file in "vornaxel.$number" "HELP$number.html"; do
            cmp -s "$build/bin/$file" "$data/$file" ||
                fail "share/vornaxel/$file differs from the build"
        done
    done
    # The installed language tool accepts the installed (stored) language files.
    "$prefix/bin/vornaxel-lngtool" check "$data/vornaxel.049" || fail "vornaxel.049 has problems"
    "$prefix/bin/vornaxel-lngtool" diff "$data/vornaxel.049" "$data/vornaxel.044" ||
        fail "the installed language files have different keys"
}

# Width and height from a PNG's IHDR chunk.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

check_desktop_files() {
    local share=$prefix/share desktop size
    # The metainfo, its desktop entry and icon as installed belong together.
    appstreamcli validate-tree --no-net "$prefix" > "$scratch/validate-tree.log" ||
        fail "appstreamcli validate-tree: $(cat "$scratch/validate-tree.log")"
    desktop=$(cd "$share/applications" && ls)
    grep -qx "Exec=vornaxel" "$share/applications/$desktop" || fail "$desktop does not run vornaxel"
    grep -qx "Icon=vornaxel" "$share/applications/$desktop" || fail "$desktop has no icon vornaxel"
    [ -s "$share/icons/hicolor/scalable/apps/vornaxel.svg" ] || fail "no scalable icon"
    for size in 16 22 24 32 48 64 128 256; do
        local png=$share/icons/hicolor/${size}x${size}/apps/vornaxel.png
        if [ ! -f "$png" ]; then
            fail "no ${size}x${size} icon"
        elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
            fail "the ${size}x${size} icon is $(png_size "$png")"
        fi
    done
    for page in vornaxel vornaxel-export vornaxel-lngtool; do
        gzip -t "$share/man/man1/$page.1.gz" 2> /dev/null || fail "no manual page $page.1.gz"
    done
    [ -s "$share/doc/vornaxel/copyright" ] || fail "no copyright file"
}

# The installed vornaxel-export, started with a plain environment in a folder of its own, writes
# the same file as the build's and the sample's first appointment in code page 850.
check_export() {
    local work=$scratch/export reference=$scratch/reference out
    mkdir -p "$work" "$reference"
    cp "$source/samples/termine.dbf" "$work/"
    cp "$source/samples/termine.dbf" "$reference/"
    out=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$scratch" "$prefix/bin/vornaxel-export" \
        termine.dbf --date DATUM --text BETREFF --text ORT -o termine) ||
        { fail "the installed vornaxel-export failed"; return; }
    [ "$out" = "11 records exported to termine.dif, 0 deleted records skipped" ] ||
        fail "vornaxel-export said: $out"
    (cd "$reference" && "$build/bin/vornaxel-export" termine.dbf --date DATUM --text BETREFF \
        --text ORT -o termine > /dev/null)
    cmp -s "$reference/termine.dif" "$work/termine.dif" ||
        fail "the installed and the built vornaxel-export wrote different files"
    [ "$(head -n 1 "$work/termine.dif")" = "$(printf '"24.12.1999","","Weihnachtsfeier K\x94ln"\r')" ] ||
        fail "unexpected first line: $(head -n 1 "$work/termine.dif" | od -c | head -2)"
}

check_programs
check_shared_data
check_desktop_files
check_export

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the installed tree failed; see $scratch" >&2
    exit 1
fi
echo "The installed tree in $prefix is complete and its vornaxel-export works."
