#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer, ASan and UBSan, and gives
# each a short run with a fixed seed, about 15 minutes in all. Run from
# anywhere; scripts/test.sh calls it after the other tests. A crash fails the
# run and leaves its input in build/clang-fuzz/crashes/: shrink it, add it to the
# target's corpus as a regression file, and fix the bug.
# The build goes to build/clang-fuzz: build/fuzz is where a main build in
# build/ keeps this folder's replay tests.
set -euo pipefail
cd "$(dirname "$0")/.."

total_seconds=${ZENDRILO_FUZZ_SECONDS:-840}
targets=()
for source in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
per_target=$((total_seconds / ${#targets[@]}))

cmake -S . -B build/clang-fuzz -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DZENDRILO_FUZZ=ON -DZENDRILO_SANITIZE=address,undefined -DZENDRILO_BENCH=OFF
cmake --build build/clang-fuzz -j "$(nproc)" --target "${targets[@]}"

mkdir -p build/clang-fuzz/crashes
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    # New inputs go to a scratch folder; the committed corpus stays as it is.
    scratch=build/clang-fuzz/corpus/$name
    mkdir -p "$scratch"
    echo "== $target: ${per_target}s"
    build/clang-fuzz/fuzz/"$target" -seed=1 -max_total_time="$per_target" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix=build/clang-fuzz/crashes/"$target"- \
        "$scratch" fuzz/corpus/"$name"
done
