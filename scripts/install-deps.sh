#!/usr/bin/env bash
# Installs every Debian package the project needs: the lists in deps/*.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=$(sed -e 's/#.*//' deps/*.txt | tr -s ' \t\n' ' ')
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
    echo "All packages are installed."
    exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
