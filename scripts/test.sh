#!/usr/bin/env bash
# Installs, builds with the sanitizers, runs every test, then runs each fuzz target
# for a bounded time (FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build-test BUILD_TYPE=Debug bash scripts/build.sh -DENABLE_SANITIZERS=ON -DENABLE_WERROR=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
(cd build-test && ctest --output-on-failure -j "$(nproc)")
bash scripts/fuzz.sh
