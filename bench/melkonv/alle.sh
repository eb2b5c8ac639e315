#!/bin/sh
# Times melkonv's "Alle" under the virtual clock on generated collections of 1,000 and
# 8,000 songs, against `esacconv mid` on the same collections, and prints the ratios: the
# 8,000-song run should stay within 10 times the 1,000-song run and within 3 times
# esacconv. Usage: bench/melkonv/alle.sh [BUILD]
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" melkonv esacconv melody_make_collection

# Laden: the collection typed into the name prompt, its first title, then "Alle" and "Ende".
cat > "$WORK/skript.txt" <<'SKRIPT'
wait 200
key l
wait 200
key Del
key Del
key Del
key Del
key Del
type SAMMLUNG.QVL
key Enter
wait 300
click 200 124
wait 100
key Enter
wait 300
key a
wait 100
key e
SKRIPT
for n in 1000 8000; do
  mkdir -p "$WORK/$n/alle" "$WORK/$n/mid"
  "$BIN/melody_make_collection" $n "$WORK/$n/alle/SAMMLUNG.QVL"
  cp "$BIN"/*.FNT "$WORK/$n/alle/"
  start=$(now)
  (cd "$WORK/$n/alle" && PC_SCRIPT=../../skript.txt PC_SOUND=none PC_MIDI=none "$BIN/melkonv") ||
    { echo "melkonv failed on $n songs" >&2; exit 1; }
  end=$(now)
  awk "BEGIN { print $end - $start }" > "$WORK/$n/alle_zeit"
  [ "$(ls "$WORK/$n/alle" | grep -c '\.MID$')" -eq $n ] || { echo "melkonv wrote not $n files" >&2; exit 1; }
  start=$(now)
  (cd "$WORK/$n/mid" && "$BIN/esacconv" mid ../alle/SAMMLUNG.QVL >/dev/null)
  end=$(now)
  awk "BEGIN { print $end - $start }" > "$WORK/$n/mid_zeit"
done
a1=$(cat "$WORK/1000/alle_zeit"); e1=$(cat "$WORK/1000/mid_zeit")
a8=$(cat "$WORK/8000/alle_zeit"); e8=$(cat "$WORK/8000/mid_zeit")
printf 'songs  melkonv Alle   esacconv mid   ratio\n'
printf '1000   %8.3f s    %8.3f s    %5.2f\n' "$a1" "$e1" "$(awk "BEGIN { print $a1 / $e1 }")"
printf '8000   %8.3f s    %8.3f s    %5.2f\n' "$a8" "$e8" "$(awk "BEGIN { print $a8 / $e8 }")"
printf 'Alle, 8000 / 1000 songs: %.2f (linear would be 8)\n' "$(awk "BEGIN { print $a8 / $a1 }")"
