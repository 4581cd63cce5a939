#!/bin/bash
# Times our thumbnailer against Debian's exe-thumbnailer (package
# icoextract-thumbnailer) on the same files, the two taking turns, ROUNDS
# rounds, at SIZE (default 128), and prints the median wall time of each, the
# ratio, and the size of each thumbnail. A file that one of them can't
# thumbnail shows "fails" instead of its time.
# PROGRAM is zendrilo-thumbnailer, or zendrilo-cli to time its thumbnail
# command.
# Usage: thumbnailer.sh PROGRAM ROUNDS FILE...
set -u
program=("$1")
[ "$(basename "$1")" = zendrilo-cli ] && program+=(thumbnail)
rounds=$2
shift 2
size=${SIZE:-128}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { echo "${EPOCHREALTIME/./}"; } # microseconds, without a fork
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
side() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1" 2>/dev/null || echo -; }

printf '%-22s %10s %12s %12s %8s %9s %9s\n' file bytes zendrilo exe-thumb ratio ours theirs
for file in "$@"; do
    ours="" theirs="" ours_ok=1 theirs_ok=1
    for _ in $(seq "$rounds"); do
        rm -f "$work"/*.png
        start=$(now)
        exe-thumbnailer -s "$size" "$file" "$work/theirs.png" >/dev/null 2>&1 || theirs_ok=0
        end=$(now)
        theirs+="$((end - start)) "
        start=$(now)
        "${program[@]}" -s "$size" "$file" "$work/ours.png" 2>/dev/null || ours_ok=0
        end=$(now)
        ours+="$((end - start)) "
    done
    o=$(median "$ours") t=$(median "$theirs")
    awk -v name="$(basename "$file")" -v bytes="$(stat -c %s "$file")" -v o="$o" -v t="$t" \
        -v ook="$ours_ok" -v tok="$theirs_ok" -v os="$(side "$work/ours.png")" \
        -v ts="$(side "$work/theirs.png")" 'BEGIN {
        ot = ook ? sprintf("%.1f ms", o / 1000) : "fails"
        tt = tok ? sprintf("%.1f ms", t / 1000) : "fails"
        r = ook && tok ? sprintf("%.3f", o / t) : "-"
        printf "%-22s %10d %12s %12s %8s %9s %9s\n", name, bytes, ot, tt, r, os, ts }'
done
