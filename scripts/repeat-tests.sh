#!/usr/bin/env bash
# Runs the tests on a real display, panel or window manager (CTest label
# real-display) many times in a row, in the g++ build and the sanitizer
# build at the same time, and stops each build's run at its first failure.
# A test that passes only by chance shows up here, not in someone's
# submission.
#
#   scripts/repeat-tests.sh [-n RUNS] [--hog] [-L LABEL]
#
# -n RUNS   runs of each test in each build (default 30)
# --hog     keeps every core busy with a loop beside the tests
# -L LABEL  another CTest label to repeat (default real-display)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=30
hog=no
label=real-display
while [ $# -gt 0 ]; do
    case $1 in
    -n) runs=$2; shift 2 ;;
    --hog) hog=yes; shift ;;
    -L) label=$2; shift 2 ;;
    *) echo "usage: $0 [-n RUNS] [--hog] [-L LABEL]" >&2; exit 2 ;;
    esac
done

source scripts/deps.sh
source scripts/sanitizerbuild.sh
zendrilo_install_missing
export ZENDRILO_REQUIRE_TOOLS=1

[ -f build/ci/CMakeCache.txt ] ||
    cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRILO_WERROR=ON
[ -f build/asan/CMakeCache.txt ] || zendrilo_configure_sanitizer_build

# Only the labelled tests and what they run are built.
for tree in build/ci build/asan; do
    cmake -B "$tree" >/dev/null # the test list as the sources say now
    mapfile -t targets < <(ctest --test-dir "$tree" -N -L "$label" |
        sed -n 's/^ *Test *#[0-9]*: //p')
    if [ ${#targets[@]} -eq 0 ]; then
        echo "no tests with the label $label in $tree" >&2
        exit 1
    fi
    cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}"
done

# The busy loops and test runs end with this script, also when it is stopped.
started=()
stop_started() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap stop_started EXIT
trap 'exit 130' INT TERM
if [ "$hog" = yes ]; then
    for _ in $(seq "$(nproc)"); do
        (while :; do :; done) &
        started+=("$!")
    done
    echo "== $(nproc) busy loops beside the tests"
fi

echo "== $label tests, up to $runs runs each, in build/ci and build/asan at once"
ctest --test-dir build/ci -L "$label" --repeat until-fail:"$runs" --output-on-failure \
    >build/ci/repeat-tests.log 2>&1 &
ci=$!
started+=("$ci")
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -L "$label" --repeat until-fail:"$runs" --output-on-failure \
    >build/asan/repeat-tests.log 2>&1 &
asan=$!
started+=("$asan")

status=0
for pair in "build/ci:$ci" "build/asan:$asan"; do
    tree=${pair%%:*}
    if wait "${pair##*:}"; then
        echo "$tree: passed"
        grep -oE 'Test +#[0-9]+: [^ ]+ \.+ +Passed' "$tree/repeat-tests.log" |
            awk '{ print $3 }' | sort | uniq -c | awk '{ print "  " $2 ": " $1 " passed runs" }'
    else
        status=1
        echo "$tree: FAILED; the whole output is in $tree/repeat-tests.log"
        tail -n 40 "$tree/repeat-tests.log"
    fi
done
exit $status
