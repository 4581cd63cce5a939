#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: formatting,
# unit and offscreen GUI tests with warnings as errors, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zendrilo_install_missing
jobs=$(nproc)

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

echo "== build and tests"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRILO_WERROR=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j "$jobs"

echo "== tests under sanitizers"
# With clang, so that the suite compiles with both compilers in two builds.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZENDRILO_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZENDRILO_SANITIZE=address,undefined -DZENDRILO_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

if [ -x fuzz/run.sh ]; then
    echo "== fuzzing"
    fuzz/run.sh
fi
echo "== all passed"
