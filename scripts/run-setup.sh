#!/usr/bin/env bash
# Installs, builds setup, prepares an installation source from samples/setup-source and starts
# setup from it. setup installs from the folder its program file is in, so the source gets the
# sample product, setup itself with its language files, and the converter when it was built.
# Usage: bash scripts/run-setup.sh [source folder]
# Without a folder the sample source is made anew in build/setup-source; a folder given is an
# installation source of the user's and is used as it is (nothing in it is changed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING=OFF
targets=(setup language_files)
# The converter belongs to the product when it is part of this tree.
if ninja -C "$build" -t targets all | grep -q '^vornaxel:'; then
    targets+=(vornaxel)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

if [ $# -ge 1 ]; then
    source=$1
    [ -x "$source/setup" ] || { echo "$source holds no setup program." >&2; exit 1; }
else
    source=$build/setup-source
    bash scripts/setup-source.sh "$build" "$source"
fi

echo "Installation source: $source"
echo "Choose the target folder in the lower list (the default /opt needs root), then press Start."
echo "Menu entries go to ${XDG_DATA_HOME:-$HOME/.local/share}/applications, the autostart entry to"
echo "${XDG_CONFIG_HOME:-$HOME/.config}/autostart."
exec "$source/setup"
