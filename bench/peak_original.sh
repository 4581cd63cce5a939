#!/bin/bash
# Peak memory (maximum resident set) of `save --original` and
# `extract --original` writing an icon file of about 1 GiB, the most a run
# hands out. The input is an icon file of COUNT entries that all list one
# 32 x 32 image padded to MIB MiB; it is sparse, so it takes no room on the
# disk. Each CLI given is measured in turn, ROUNDS times, the output removed
# after each run. Usage: peak_original.sh ROUNDS CLI...
set -eu
rounds=$1
shift
count=10 mib=100
work=$(mktemp -d -p "${TMPDIR:-/var/tmp}")
trap 'rm -rf "$work"' EXIT

le16() { printf '%b' "$(printf '\\0%03o\\0%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() {
    printf '%b' "$(printf '\\0%03o\\0%03o\\0%03o\\0%03o' $(($1 & 255)) $(($1 >> 8 & 255)) \
        $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}

input=$work/many.ico
size=$((mib << 20))
directory=$((6 + 16 * count))
{
    le16 0
    le16 1
    le16 "$count"
    for _ in $(seq "$count"); do
        printf '\040\040\000\000'
        le16 1
        le16 32
        le32 "$size"
        le32 "$directory"
    done
    # BITMAPINFOHEADER of a 32 x 32 image at 32 bits; its rows are the
    # zeros after it.
    le32 40
    le32 32
    le32 64
    le16 1
    le16 32
    le32 0
    le32 0
    le32 0
    le32 0
    le32 0
    le32 0
} >"$input"
truncate -s $((directory + size)) "$input"

peak() {
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; return 1; }
    cat "$work/rss"
}

for round in $(seq "$rounds"); do
    for cli in "$@"; do
        save=$(peak "$cli" save "$input" 0 "$work/out.ico" --original)
        written=$(stat -c %s "$work/out.ico")
        rm -f "$work/out.ico"
        extract=$(peak "$cli" extract "$input" "$work/out" --original)
        rm -rf "$work/out"
        echo "round $round $cli: output $written bytes," \
            "peak: save --original $save KiB, extract --original $extract KiB"
    done
done
