#!/usr/bin/env bash
# Installs, checks the format, builds with the sanitizers, runs every test (listing what was
# skipped and why), then runs each fuzz target for a bounded time (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/format-check.sh
BUILD_DIR=build-test BUILD_TYPE=Debug bash scripts/build.sh -DENABLE_SANITIZERS=ON -DENABLE_WERROR=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
junit=$PWD/build-test/ctest-junit.xml
status=0
(cd build-test && ctest --output-on-failure -j "$(nproc)" --output-junit "$junit") || status=$?
python3 scripts/skipped-tests.py "$junit"
[ "$status" -eq 0 ] || exit "$status"
bash scripts/fuzz.sh
