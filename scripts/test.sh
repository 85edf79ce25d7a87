#!/usr/bin/env bash
# Installs, checks the format, builds the programs alone (as run.sh and package.sh do), builds
# with the sanitizers, runs every test (listing what was skipped and why; a skip not allowed in
# scripts/skipped-tests.py fails), then runs each fuzz target for a bounded time (FUZZ_SECONDS,
# default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build test
bash scripts/format-check.sh
# Without the tests: the programs need nothing of them (quick, no sanitizers).
BUILD_DIR=build-programs BUILD_TYPE=Debug bash scripts/build.sh -DBUILD_TESTING=OFF -DENABLE_WERROR=ON
BUILD_DIR=build-test BUILD_TYPE=Debug bash scripts/build.sh -DENABLE_SANITIZERS=ON -DENABLE_WERROR=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# OpenSSL's state at exit is its own (see the file); every other leak still fails the run.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
junit=$PWD/build-test/ctest-junit.xml
status=0
(cd build-test && ctest --output-on-failure -j "$(nproc)" --output-junit "$junit") || status=$?
python3 scripts/skipped-tests.py "$junit" || status=$?
[ "$status" -eq 0 ] || exit "$status"
bash scripts/fuzz.sh
