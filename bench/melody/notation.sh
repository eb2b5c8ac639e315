#!/bin/sh
# Songs per second of `esacconv kern`, `xml`, `abc`, `mei` and `mid` on a generated
# collection of 8,000 songs, each writing one file per song into an empty folder.
#   bench/melody/notation.sh [BUILD]      (BUILD defaults to build)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection
N=8000
"$BIN/melody_make_collection" $N "$WORK/SAMMLUNG.QVL"

printf 'command        songs   seconds   songs/s\n'
for art in mid kern xml abc mei; do
  start=$(now)
  "$BIN/esacconv" $art -o "$WORK/$art" "$WORK/SAMMLUNG.QVL" >/dev/null 2>&1 || [ $? -eq 1 ]
  ende=$(now)
  printf 'esacconv %-5s %5d  %8.3f  %8.0f\n' $art "$(ls "$WORK/$art" | wc -l)" \
    "$(awk "BEGIN { print $ende - $start }")" "$(awk "BEGIN { print $N / ($ende - $start) }")"
done
start=$(now)
"$BIN/esacconv" kern "$WORK/SAMMLUNG.QVL" - >/dev/null
ende=$(now)
printf 'esacconv kern - (one stream)  %8.3f  %8.0f\n' "$(awk "BEGIN { print $ende - $start }")" \
  "$(awk "BEGIN { print $N / ($ende - $start) }")"
