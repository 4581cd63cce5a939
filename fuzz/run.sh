#!/usr/bin/env bash
# Gives every fuzz target a short run with a fixed seed, built with clang,
# libFuzzer, ASan and UBSan in the sanitizer build that scripts/test.sh also
# runs the suite in. ZENDRILO_FUZZ_SECONDS sets the total time (default 120 s,
# shared by the targets). A crash fails the run and leaves its input in
# build/asan/crashes/: shrink it, add it to the target's corpus as a
# regression file, and fix the bug.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizerbuild.sh

total_seconds=${ZENDRILO_FUZZ_SECONDS:-120}
targets=()
for source in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)_libfuzzer")
done
per_target=$((total_seconds / ${#targets[@]}))
[ "$per_target" -ge 1 ] || per_target=1

zendrilo_configure_sanitizer_build
cmake --build build/asan -j "$(nproc)" --target "${targets[@]}"

mkdir -p build/asan/crashes
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    name=${name%_libfuzzer}
    # New inputs go to a scratch folder; the committed corpus stays as it is.
    scratch=build/asan/fuzz-corpus/$name
    mkdir -p "$scratch"
    echo "== $target: ${per_target}s"
    # libpng reports every broken chunk on stderr itself; those lines are
    # expected here and would bury the fuzzer's own report.
    build/asan/fuzz/"$target" -seed=1 -max_total_time="$per_target" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix=build/asan/crashes/"$target"- \
        "$scratch" fuzz/corpus/"$name" 2>&1 | { grep -v '^libpng error: ' || true; }
done
