#!/bin/bash
# The time until the main window is viewable, with a large settings file
# against an empty settings folder and against a file holding only the
# program's own key.
#
#   bench/settings_start.sh [-n STARTS] [-k KEYS] PROGRAM [PROGRAM ...]
#
# The large file holds the program's key and KEYS (default 115,000, about
# 9.5 MB) keys of another program. The cases and programs (for example a
# build from before a change and one from after) take turns within every
# round, so that a change in the machine's load falls on all of them alike;
# the empty folder is made afresh each time, as the program writes its key
# there. Runs on a private Xvfb without a window manager. Needs mapwait from
# a bench build (build/release/bench by default, or BENCH_TOOLS).
set -eu

starts=15
keys=115000
while getopts n:k: option; do
    case $option in
    n) starts=$OPTARG ;;
    k) keys=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-n STARTS] [-k KEYS] PROGRAM ..." >&2; exit 2; }
programs=()
for program in "$@"; do programs+=("$(readlink -f "$program")"); done
tools=${BENCH_TOOLS:-build/release/bench}

source "$(dirname "$0")/privatedisplay.sh"

own='Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quorvant\Config]
"Farbe"="Blau"'
mkdir -p "$work/small/Zendrilo" "$work/large/Zendrilo"
printf '%s\n' "$own" >"$work/small/Zendrilo/registry.reg"
{
    printf '%s\n' "$own"
    awk -v keys="$keys" 'BEGIN {
        for (i = 0; i < keys; ++i)
            printf "\n[HKEY_CURRENT_USER\\Software\\Andere\\Schluessel%d]\n\"Wert\"=\"xxxxxxxxxxxxxxxxxxxx\"\n", i
    }'
} >"$work/large/Zendrilo/registry.reg"
large_bytes=$(stat -c %s "$work/large/Zendrilo/registry.reg")

# Each program's starts go to a file of their own: name and case.
start() {
    local program=$1 case=$2 tag
    tag=$(echo "$program" | md5sum | cut -c1-8)
    XDG_CONFIG_HOME=$work/$case "$tools/mapwait" 'Quorvant - Zendrilo' "$program" \
        >>"$work/start.$tag.$case"
    # The large file must have been read, not set aside.
    if [ -e "$work/$case/Zendrilo/registry.reg.bad" ]; then
        echo "$program set the $case settings file aside as unparsable" >&2
        exit 1
    fi
}
for _ in $(seq "$starts"); do
    for program in "${programs[@]}"; do
        rm -rf "$work/empty"
        mkdir "$work/empty"
        start "$program" empty
        start "$program" small
        start "$program" large
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "medians of $starts starts each; the large file has $large_bytes bytes"
printf '%-41s %10s %10s %10s %8s %8s\n' program "empty" "own key" "large" "x empty" "x own"
for program in "${programs[@]}"; do
    tag=$(echo "$program" | md5sum | cut -c1-8)
    empty=$(median <"$work/start.$tag.empty")
    small=$(median <"$work/start.$tag.small")
    large=$(median <"$work/start.$tag.large")
    printf '%-41s %7s ms %7s ms %7s ms %8s %8s\n' "$program" "$empty" "$small" "$large" \
        "$(echo "scale=2; $large / $empty" | bc)" "$(echo "scale=2; $large / $small" | bc)"
done
