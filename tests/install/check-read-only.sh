#!/usr/bin/env bash
# Prepared for the lookup of share/vornaxel and $XDG_CONFIG_HOME, not yet registered in CTest:
# starts the installed vornaxel from a read-only installation and checks what it leaves where.
# The prefix is mounted read-only in a mount namespace of its own (unshare), which holds for root
# too. Run check-install.sh first; it leaves the installed tree in SCRATCH_DIR/prefix.
# Usage: check-read-only.sh SCRATCH_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SCRATCH_DIR" >&2; exit 2; }
scratch=$(cd "$1" && pwd)
prefix=$scratch/prefix
user=$scratch/read-only-user
[ -x "$prefix/bin/vornaxel" ] || { echo "no installed vornaxel in $prefix" >&2; exit 1; }
rm -rf "$user"
mkdir -p "$user/work" "$user/runtime"
chmod 0700 "$user/runtime"

# Step 1 (works today): from the read-only prefix vornaxel starts and is still up after a few
# seconds; timeout's 124 says it had to be ended.
status=0
unshare --map-root-user --mount bash -c '
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"
    cd "$2/work"
    env -i PATH=/usr/bin:/bin HOME="$2" XDG_CONFIG_HOME="$2/config" XDG_DATA_HOME="$2/data" \
        XDG_RUNTIME_DIR="$2/runtime" QT_QPA_PLATFORM=offscreen timeout 3 "$1/bin/vornaxel"
' _ "$prefix" "$user" > "$user/vornaxel.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "FAIL: vornaxel ended with $status from a read-only installation:" >&2
    cat "$user/vornaxel.log" >&2
    exit 1
fi

# Step 2 (the lead's, with the lookup): the settings lie in $XDG_CONFIG_HOME/vornaxel/ and the
# window shows translated texts, e.g. after a language switch vornaxel.ini there names it.

echo "vornaxel ran from the read-only installation in $prefix."
