#!/bin/bash
# Times wrestool -x, zendrilo-cli extract, list and --version on one file, in
# turns, ROUNDS times, and prints the median wall time of each and the two
# ratios. Usage: measure_cli.sh CLI FILE [ROUNDS]
set -u
cli=$1 file=$2 rounds=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A times
for _ in $(seq "$rounds"); do
    for command in wrestool extract list version; do
        rm -rf "$work/out" && mkdir "$work/out"
        start=$(date +%s%N)
        case $command in
        wrestool) wrestool -x -t 14 -o "$work/out" "$file" ;;
        extract) "$cli" extract "$file" "$work/out" 2>/dev/null ;;
        list) "$cli" list "$file" >/dev/null ;;
        version) "$cli" --version >/dev/null ;;
        esac
        end=$(date +%s%N)
        times[$command]+="$(((end - start) / 1000)) "
    done
done
for command in wrestool extract list version; do
    median=$(tr ' ' '\n' <<<"${times[$command]}" | grep . | sort -n |
        awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
    echo "$command $median"
done | awk '{m[$1] = $2; printf "%-9s %8.1f ms\n", $1, $2 / 1000}
    END {printf "extract / wrestool -x: %.3f\nlist / --version:      %.2f\n",
         m["extract"] / m["wrestool"], m["list"] / m["version"]}'
