#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite: formatting,
# unit and offscreen GUI tests with warnings as errors, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (built with clang), builds
# the Debian package and runs lintian and hardening-check on it, and gives
# every fuzz target a short run (ZENDRILO_FUZZ_SECONDS in all, default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/sanitizerbuild.sh
zendrilo_install_missing
jobs=$(nproc)
# Every tool the real-display tests start is installed now: one that does
# not start is a failure here, not a skip.
export ZENDRILO_REQUIRE_TOOLS=1

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror

echo "== build and tests"
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRILO_WERROR=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j "$jobs"

echo "== Debian package and lintian"
scripts/package.sh

echo "== tests under sanitizers"
zendrilo_configure_sanitizer_build
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzzing"
fuzz/run.sh
echo "== all passed"
