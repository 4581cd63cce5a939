#!/bin/bash
# What the program costs while it waits: wake-ups a second (voluntary context
# switches of all its threads) and the share of one core, in three states,
# then the time until its main window is viewable against a bare Qt window.
#
#   bench/idle.sh [-s SECONDS] [-r ROUNDS] [-n STARTS] PROGRAM [PROGRAM ...]
#
# Several programs (for example a build from before a change and one from
# after) are measured in turn within every round, so that a change in the
# machine's load falls on all of them alike. Everything runs on a private
# Xvfb; the tray state gets a trayer panel, the start-up measure runs once
# with openbox and once without a window manager. "Systeminfo" shown is also
# measured against its floor, a bare window redrawing a value every 10 ms.
# Needs xdotool, trayer, openbox, and mapwait, barewindow and tickwindow from
# a bench build (build/release/bench by default, or BENCH_TOOLS).
set -eu

seconds=30
rounds=1
starts=9
while getopts s:r:n: option; do
    case $option in
    s) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    n) starts=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-s SECONDS] [-r ROUNDS] [-n STARTS] PROGRAM ..." >&2; exit 2; }
tools=${BENCH_TOOLS:-build/release/bench}
programs=()
for program in "$@"; do programs+=("$(readlink -f "$program")"); done

source "$(dirname "$0")/privatedisplay.sh"

# Settings folders: one with the tray start on, one with nothing stored.
mkdir -p "$work/tray/Zendrilo" "$work/plain"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n"Tray"="Ja"\n' \
    >"$work/tray/Zendrilo/registry.reg"

# Voluntary context switches per thread, "tid count" a line.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)"
    done
}
# Wake-ups between two of those lists: a new thread counts from zero; one
# that ended in between (Qt's pool ends idle threads) can't be counted.
wakeups() {
    awk 'NR == FNR { before[$1] = $2; next } { n += $2 - before[$1] } END { print n + 0 }' "$1" "$2"
}
cputime() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1 } END { printf "%d", ns }'; }

# Starts the program in a state, measures it and prints "wake-ups/s cpu%".
measure() {
    local program=$1 state=$2 config=$work/plain pid main
    [ "$state" = tray ] && config=$work/tray
    XDG_CONFIG_HOME=$config "$program" 2>/dev/null &
    pid=$!
    main=$(xdotool search --sync --name '^Quorvant - Zendrilo$' | head -1)
    sleep 2
    if [ "$state" = systeminfo ]; then
        # The menu "?", then its item "Systeminfo ...".
        xdotool mousemove --window "$main" 102 8 click 1
        sleep 0.5
        xdotool mousemove --window "$main" 164 52 click 1
        xdotool search --sync --onlyvisible --name '^Systeminfo$' >/dev/null
        xdotool mousemove 0 0
        sleep 1
    fi
    if [ "$state" = tray ] && xdotool search --onlyvisible --name '^Quorvant - Zendrilo$' >/dev/null; then
        echo "tray: the main window is still shown (no panel?)" >&2
    fi
    sample $pid
}

# The floor for "Systeminfo" shown: a bare Qt window redrawing a value every
# 10 ms, measured like the programs.
measure_floor() {
    local pid
    "$tools/tickwindow" 2>/dev/null &
    pid=$!
    xdotool search --sync --onlyvisible --name '^Tick$' >/dev/null
    sleep 3
    sample $pid
}

# Measures a running process for $seconds seconds, ends it and prints
# "wake-ups/s cpu%".
sample() {
    local pid=$1 c0 t0 c1 t1
    switches $pid >"$work/switches.0"
    c0=$(cputime $pid) t0=$(date +%s%N)
    sleep "$seconds"
    switches $pid >"$work/switches.1"
    c1=$(cputime $pid) t1=$(date +%s%N)
    kill $pid
    wait $pid 2>/dev/null || true
    echo "$(echo "scale=1; 1000000000 * $(wakeups "$work/switches.0" "$work/switches.1") / ($t1 - $t0)" | bc)" \
        "$(echo "scale=2; 100 * ($c1 - $c0) / ($t1 - $t0)" | bc)"
}

trayer --edge bottom --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
children+=($!)
sleep 1

echo "state       program                                   wake-ups/s  % of a core"
for round in $(seq "$rounds"); do
    for state in tray main systeminfo; do
        for program in "${programs[@]}"; do
            read -r rate share < <(measure "$program" "$state")
            printf '%-11s %-41s %10s  %11s\n' "$state" "$program" "$rate" "$share"
        done
        if [ "$state" = systeminfo ]; then
            read -r rate share < <(measure_floor)
            printf '%-11s %-41s %10s  %11s\n' "$state" "floor: $tools/tickwindow" "$rate" "$share"
        fi
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Start-up: the bare window and each program in turn, STARTS times each.
startup() {
    local label=$1 program i
    rm -f "$work"/start.*
    for i in $(seq "$starts"); do
        "$tools/mapwait" Bare "$tools/barewindow" >>"$work/start.bare"
        for program in "${programs[@]}"; do
            XDG_CONFIG_HOME=$work/plain "$tools/mapwait" 'Quorvant - Zendrilo' "$program" \
                >>"$work/start.$(echo "$program" | md5sum | cut -c1-8)"
        done
    done
    local bare
    bare=$(median <"$work/start.bare")
    for program in "${programs[@]}"; do
        local took
        took=$(median <"$work/start.$(echo "$program" | md5sum | cut -c1-8)")
        printf 'start-up %-9s %-41s %6s ms against %6s ms: %s x\n' "$label" "$program" "$took" \
            "$bare" "$(echo "scale=2; $took / $bare" | bc)"
    done
}

kill "${children[1]}" 2>/dev/null || true
startup "no WM"
openbox >/dev/null 2>&1 &
children+=($!)
sleep 1
startup openbox
