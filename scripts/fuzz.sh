#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (warnings are errors, any sanitizer finding ends the
# run) and runs each for FUZZ_SECONDS (default 60). Scratch files, the grown corpus and any crash
# input stay in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_FUZZERS=ON -DBUILD_GUI=OFF -DBUILD_BENCHMARKS=OFF -DENABLE_WERROR=ON \
    "${launcher[@]}" > build-fuzz.log
cmake --build build-fuzz -j "$(nproc)" >> build-fuzz.log 2>&1 || { tail -50 build-fuzz.log; exit 1; }
mapfile -t targets < <(find build-fuzz/fuzz -maxdepth 1 -type f -name 'fuzz_*' -executable | sort)
if [ ${#targets[@]} -eq 0 ]; then
    echo "No fuzz targets."
    exit 1
fi
scratch=$PWD/build-fuzz/scratch
rm -rf "$scratch"
mkdir -p "$scratch"
for target in "${targets[@]}"; do
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    artifacts=build-fuzz/artifacts/$name
    mkdir -p "$corpus" "$artifacts"
    inputs=("$corpus")
    for extra in "fuzz/seeds/$name" "fuzz/crashes/$name"; do
        [ -d "$extra" ] && inputs+=("$extra")
    done
    echo "Fuzzing $name for ${seconds}s"
    TMPDIR=$scratch "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" "${inputs[@]}" 2> "build-fuzz/$name.log" || {
        tail -50 "build-fuzz/$name.log"
        echo "The input that failed is in $artifacts/; once mended, keep it in fuzz/crashes/$name/."
        exit 1
    }
    tail -1 "build-fuzz/$name.log"
done
rm -rf "$scratch"
