#!/usr/bin/env bash
# Installs, builds setup, prepares an installation source from samples/setup-source and starts
# setup from it. setup installs from the folder its program file is in, so the source gets the
# sample product, setup itself with its language files, and the converter when it was built.
# Usage: bash scripts/run-setup.sh [source folder]   (default: build/setup-source)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
targets=(setup language_files)
# The converter belongs to the product when it is part of this tree.
if ninja -C "$build" -t targets all | grep -q '^vornaxel:'; then
    targets+=(vornaxel)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

source=${1:-$build/setup-source}
bash scripts/setup-source.sh "$build" "$source"

echo "Installation source: $source"
echo "Choose the target folder in the lower list (the default /opt needs root), then press Start."
echo "Menu entries go to ${XDG_DATA_HOME:-$HOME/.local/share}/applications, the autostart entry to"
echo "${XDG_CONFIG_HOME:-$HOME/.config}/autostart."
exec "$source/setup"
