#!/bin/sh
# The melody core at memory speed: the 8,000-song benchmark collection through one process
# of esacconv for each command, its output into a sink that costs nothing (/dev/null, or a
# folder in memory for mid), against the bare cost of reading the input. Best of five
# runs (melody_timed) by CPU time (user and system; the wall-clock time beside it); songs per second and
# MB of input per second by CPU time; for mid, the floor of making its files (melody_floor) beside
# it. Goal: 250,000 songs/s.
#   bench/melody/core.sh [BUILD]      (BUILD defaults to build)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection melody_timed melody_floor
N=8000
"$BIN/melody_make_collection" $N "$WORK/SAMMLUNG.QVL"
MB=$(awk "BEGIN { print $(wc -c < "$WORK/SAMMLUNG.QVL") / 1e6 }")
SINK=$(mktemp -d /dev/shm/melody-core.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$WORK" "$SINK"' EXIT

# "wall cpu" in seconds: the best of five runs of the command line given
best() {
  set -- $("$BIN/melody_timed" 5 "$@")
  awk "BEGIN { print $1 / 1000, $2 / 1000 }"
}
row() {
  set -- "$1" $2
  printf '%-30s %8.4f s CPU %8.4f s wall %9.0f songs/s %7.1f MB/s\n' "$1" "$3" "$2" \
    "$(awk "BEGIN { print $N / $3 }")" "$(awk "BEGIN { print $MB / $3 }")"
}

printf '%s songs, %.2f MB of input\n' $N "$MB"
row "reading the input (cat)" "$(best cat "$WORK/SAMMLUNG.QVL")"
row "esacconv kern FILE -" "$(best "$BIN/esacconv" kern "$WORK/SAMMLUNG.QVL" -)"
row "esacconv list FILE -l" "$(best "$BIN/esacconv" list "$WORK/SAMMLUNG.QVL" -l)"
row "esacconv list FILE" "$(best "$BIN/esacconv" list "$WORK/SAMMLUNG.QVL")"
row "esacconv dump FILE $N" "$(best "$BIN/esacconv" dump "$WORK/SAMMLUNG.QVL" $N)"
row "esacconv mid FILE -o (memory)" "$(best "$BIN/esacconv" mid "$WORK/SAMMLUNG.QVL" -o "$SINK/mid")"
mkdir "$SINK/floor"
row "the same files made (floor)" "$(best "$BIN/melody_floor" "$SINK/mid" "$SINK/floor")"
