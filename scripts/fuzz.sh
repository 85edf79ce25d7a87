#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_FUZZERS=ON -DBUILD_GUI=OFF -DBUILD_BENCHMARKS=OFF > build-fuzz.log
cmake --build build-fuzz -j "$(nproc)" >> build-fuzz.log
mapfile -t targets < <(find build-fuzz/fuzz -maxdepth 1 -type f -name 'fuzz_*' -executable | sort)
if [ ${#targets[@]} -eq 0 ]; then
    echo "No fuzz targets."
    exit 0
fi
for target in "${targets[@]}"; do
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/$name
    echo "Fuzzing $name for ${seconds}s"
    if [ -d "$seeds" ]; then
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" "$seeds" 2> "build-fuzz/$name.log" || { tail -50 "build-fuzz/$name.log"; exit 1; }
    else
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" 2> "build-fuzz/$name.log" || { tail -50 "build-fuzz/$name.log"; exit 1; }
    fi
    tail -1 "build-fuzz/$name.log"
done
