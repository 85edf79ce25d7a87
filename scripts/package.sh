#!/usr/bin/env bash
# Builds a Release of the programs (without the tests) and writes into build/package/:
#   vornaxel_VERSION_ARCH.deb          the Debian package (installed under /usr)
#   vornaxel-VERSION-Linux.tar.gz      the same tree, to unpack anywhere
#   vornaxel-setup-source-VERSION-ARCH/ and .tar.gz   an installation source for setup
# and checks the Debian package with lintian. Another folder than build/: BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build package
out=${BUILD_DIR:-build}/package

# Debian's compiler and linker flags with all hardening, and its optimization level (-O2) in place
# of CMake's -O3 for Release; given on every run, so that a build folder from before gets them too.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
BUILD_DIR=$out BUILD_TYPE=Release bash scripts/build.sh -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" \
    "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)"
(cd "$out" && cpack)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
deb=$(ls "$out"/vornaxel_"$version"_*.deb)

# The installation source, with the programs stripped as in the package.
source=vornaxel-setup-source-$version-$(dpkg --print-architecture)
bash scripts/setup-source.sh "$out" "$out/$source"
for program in setup vornaxel; do
    strip --strip-unneeded "$out/$source/$program"
done
tar -czf "$out/$source.tar.gz" -C "$out" "$source"

echo
echo "lintian $deb:"
lintian --fail-on error "$deb" || { echo "lintian found errors." >&2; exit 1; }
echo
echo "Written:"
ls -1 "$deb" "$out/vornaxel-$version-Linux.tar.gz" "$out/$source.tar.gz"
echo "Install with: apt install ./$deb"
