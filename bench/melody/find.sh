#!/bin/sh
# Times one `esacconv find` query over a generated collection of 8,000 songs on one core,
# reading the file included: the best of ten runs of each query, wall-clock and CPU time in
# milliseconds (the goal: 50 ms). On a loaded machine the CPU time is the figure to read.
#   bench/melody/find.sh [BUILD]      (BUILD defaults to build; Release builds measure best)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection melody_timed

"$BIN/melody_make_collection" 8000 "$WORK/SAMMLUNG.QVL"
# One core: the first one this process may run on.
core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
one() {
  label=$1
  shift
  set -- $("$BIN/melody_timed" 10 taskset -c "$core" "$BIN/esacconv" find "$WORK/SAMMLUNG.QVL" --count "$@")
  printf '  %-34s %8.1f ms %8.1f ms\n' "$label" "$1" "$2"
}
printf 'one query over 8000 songs, one core, reading included (best of 10)\n'
printf '  %-34s %11s %11s\n' query wall CPU
one '--interval "+2 +2 +1"' --interval "+2 +2 +1"
one '--pitch "g a h c"' --pitch "g a h c"
one '--degree "5 6 7 1" --phrase-end' --degree "5 6 7 1" --phrase-end
one '--rhythm "4 8 8 4"' --rhythm "4 8 8 4"
one '--contour-fine "uusdD"' --contour-fine "uusdD"
one '--field TRD=erzeugt --meter 3/4' --field TRD=erzeugt --meter 3/4
