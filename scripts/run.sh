#!/usr/bin/env bash
# Installs, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# Until the converter's window is there, show the shipped German language file through the tool.
echo "German language file of vornaxel (build/bin/vornaxel.049), checked and descrambled:"
build/bin/lngtool check build/bin/vornaxel.049
build/bin/lngtool descramble build/bin/vornaxel.049
