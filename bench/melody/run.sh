#!/bin/sh
# Times `esacconv mid` on generated collections of 1,000 and 8,000 songs against the floor
# (writing the same number of files with the same sizes) and prints the ratios; and the
# whole-file writer alone on the same files against that floor.
#   bench/melody/run.sh [BUILD]      (BUILD defaults to build; Release builds measure best)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection melody_floor melody_writer

for n in 1000 8000; do
  mkdir -p "$WORK/$n/mid" "$WORK/$n/floor" "$WORK/$n/writer"
  "$BIN/melody_make_collection" $n "$WORK/$n/SAMMLUNG.QVL"
  start=$(now)
  (cd "$WORK/$n/mid" && "$BIN/esacconv" mid ../SAMMLUNG.QVL >/dev/null) || { echo "esacconv failed on $n songs" >&2; exit 1; }
  end=$(now)
  awk "BEGIN { print $end - $start }" > "$WORK/$n/zeit"
  "$BIN/melody_floor" "$WORK/$n/mid" "$WORK/$n/floor" > "$WORK/$n/floor_time"
  "$BIN/melody_writer" "$WORK/$n/mid" "$WORK/$n/writer" > "$WORK/$n/writer_time"
done
t1=$(cat "$WORK/1000/zeit"); f1=$(cat "$WORK/1000/floor_time")
t8=$(cat "$WORK/8000/zeit"); f8=$(cat "$WORK/8000/floor_time")
printf 'songs  esacconv mid   floor     ratio to floor\n'
printf '1000   %8.3f s  %8.3f s  %6.2f\n' "$t1" "$f1" "$(awk "BEGIN { print $t1 / $f1 }")"
printf '8000   %8.3f s  %8.3f s  %6.2f\n' "$t8" "$f8" "$(awk "BEGIN { print $t8 / $f8 }")"
w8=$(cat "$WORK/8000/writer_time")
printf '8000   writer alone %6.3f s          %6.2f\n' "$w8" "$(awk "BEGIN { print $w8 / $f8 }")"
printf '8000 / 1000 songs: %.2f (linear would be 8)\n' "$(awk "BEGIN { print $t8 / $t1 }")"
