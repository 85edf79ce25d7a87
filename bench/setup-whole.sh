#!/usr/bin/env bash
# The whole installer against cp -r and rsync -a, on the same disk: an installation source (the
# sample product and setup) with 300 files of 1 MiB, then with 3,000 files of 100 KiB, installed
# with `setup --unattended` (journal, hashes, unpacking, menu group) into a new folder, and the
# same source copied by cp -r and rsync -a. Prints the median of five runs (RUNS) of each and the
# ratios; then the same for an upgrade (setup again over its own installation, which replaces
# every file and syncs them) beside cp -r over the earlier copy followed by sync.
# Usage: [RUNS=5] bash bench/setup-whole.sh BUILD_DIR [FOLDER]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [FOLDER]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=${2:-${TMPDIR:-/tmp}/bench-setup}
command -v rsync >/dev/null || { echo "$0: rsync is missing (deps/test/installer.txt)" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME XDG_CONFIG_HOME SUDO_USER

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { print b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

run_case() {
    local files=$1 kib=$2 source=$work/source i
    bash "$root/scripts/setup-source.sh" "$build" "$source" >/dev/null
    head -c $((kib * 1024)) /dev/urandom >"$work/block"
    for ((i = 0; i < files; i++)); do cp "$work/block" "$source/file$i.dat"; done
    sync
    local ours=() cp=() rs=() again=() cpsync=() start target
    for ((i = 0; i < ${RUNS:-5}; i++)); do
        rm -rf "$work/by-cp" "$work/by-rsync" "$work/by-setup" "$HOME/.local" "$HOME/.config"
        sync
        start=$(seconds)
        cp -r "$source" "$work/by-cp"
        cp+=("$(elapsed "$start")")
        start=$(seconds)
        rsync -a "$source/" "$work/by-rsync"
        rs+=("$(elapsed "$start")")
        target=$work/by-setup
        start=$(seconds)
        "$source/setup" --unattended --target "$target" >/dev/null 2>"$work/setup.err" ||
            { cat "$work/setup.err" >&2; exit 1; }
        ours+=("$(elapsed "$start")")
        [ -e "$target/file$((files - 1)).dat" ] || { echo "setup did not copy" >&2; exit 1; }
        sync
        start=$(seconds)
        cp -r "$source/." "$work/by-cp/" && sync
        cpsync+=("$(elapsed "$start")")
        start=$(seconds)
        "$source/setup" --unattended --target "$target" >/dev/null 2>"$work/setup.err" ||
            { cat "$work/setup.err" >&2; exit 1; }
        again+=("$(elapsed "$start")")
    done
    local o c r
    o=$(printf '%s\n' "${ours[@]}" | median)
    c=$(printf '%s\n' "${cp[@]}" | median)
    r=$(printf '%s\n' "${rs[@]}" | median)
    printf '%5d files of %4d KiB: setup %.3f s, cp -r %.3f s, rsync -a %.3f s; setup/cp %.2f, setup/rsync %.2f\n' \
        "$files" "$kib" "$o" "$c" "$r" "$(awk -v a="$o" -v b="$c" 'BEGIN { print a / b }')" \
        "$(awk -v a="$o" -v b="$r" 'BEGIN { print a / b }')"
    o=$(printf '%s\n' "${again[@]}" | median)
    c=$(printf '%s\n' "${cpsync[@]}" | median)
    printf '%5d files of %4d KiB, upgrade: setup %.3f s, cp -r && sync %.3f s; setup/(cp+sync) %.2f\n' \
        "$files" "$kib" "$o" "$c" "$(awk -v a="$o" -v b="$c" 'BEGIN { print a / b }')"
    rm -rf "$source" "$work/by-cp" "$work/by-rsync" "$work/by-setup"
}

run_case 300 1024
run_case 3000 100
rm -rf "$work"
