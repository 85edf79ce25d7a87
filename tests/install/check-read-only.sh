#!/usr/bin/env bash
# Starts the installed vornaxel from a read-only installation and checks what it leaves where.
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

# Without user namespaces (some containers) there is no way to mount read-only: skip.
if ! unshare --map-root-user --mount true 2>/dev/null; then
    echo "SKIP: unshare cannot make a mount namespace here" >&2
    exit 77
fi
before=$(cd "$prefix" && find . | sort | md5sum)

# From the read-only prefix vornaxel starts and is still up after a few seconds; timeout's 124
# says it had to be ended.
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

# A start that changes no setting makes no settings folder (the first write makes it, in
# $XDG_CONFIG_HOME), and the installation is as it was.
[ ! -e "$user/config/vornaxel" ] || { echo "FAIL: a settings folder made without a setting" >&2; exit 1; }
after=$(cd "$prefix" && find . | sort | md5sum)
[ "$before" = "$after" ] || { echo "FAIL: the installation changed" >&2; exit 1; }

echo "vornaxel ran from the read-only installation in $prefix."
