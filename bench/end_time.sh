#!/bin/bash
# How long the program takes to end once told to, with many icons held:
# started with Wine's shell32.dll given FILES times (184 icons each), it is
# sent SIGTERM, which ends it as "Beenden" does, after WAIT seconds; the
# time until the process is gone is printed. Programs (a build from before a
# change and one from after) take turns within every round. Runs on a
# private Xvfb without a window manager.
#
#   bench/end_time.sh [-f FILES] [-w WAIT] [-r ROUNDS] PROGRAM [PROGRAM ...]
set -eu

files=1200
wait_seconds=50
rounds=3
while getopts f:w:r: option; do
    case $option in
    f) files=$OPTARG ;;
    w) wait_seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-f FILES] [-w WAIT] [-r ROUNDS] PROGRAM ..." >&2; exit 2; }
programs=()
for program in "$@"; do programs+=("$(readlink -f "$program")"); done
library=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll

source "$(dirname "$0")/privatedisplay.sh"
export XDG_CONFIG_HOME=$work/config
arguments=()
for _ in $(seq "$files"); do arguments+=("$library"); done

for round in $(seq "$rounds"); do
    for program in "${programs[@]}"; do
        "$program" -platform xcb "${arguments[@]}" &
        pid=$!
        sleep "$wait_seconds"
        start=$(date +%s%N)
        kill -TERM "$pid"
        wait "$pid" || true
        end=$(date +%s%N)
        echo "round $round  $program  $(((end - start) / 1000000)) ms"
    done
done
