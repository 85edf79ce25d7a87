#!/usr/bin/env bash
# Installs the Debian packages the project needs, by purpose:
#   install-deps.sh build      building and running the programs (deps/build/*.txt)
#   install-deps.sh build test ... and the tests (deps/test/*.txt)
#   install-deps.sh            every list (build, test and package)
set -euo pipefail
cd "$(dirname "$0")/.."
purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(build test package)
lists=()
for purpose in "${purposes[@]}"; do
    [ -d "deps/$purpose" ] || { echo "install-deps.sh: no list deps/$purpose/" >&2; exit 2; }
    lists+=("deps/$purpose"/*.txt)
done
packages=$(sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t\n' ' ')
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
    echo "All packages are installed (${purposes[*]})."
    exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
