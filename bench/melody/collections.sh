#!/bin/sh
# Times `esacconv mid -o` on 49 generated collections of 153 songs each (7,497 songs, the
# size of a large public collection set): all files in one call against one call per file.
#   bench/melody/collections.sh [BUILD]      (BUILD defaults to build)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection

i=1
while [ $i -le 49 ]; do
  "$BIN/melody_make_collection" 153 "$WORK/S$i.QVL" $(( (i - 1) * 153 + 1 ))
  i=$((i + 1))
done
cd "$WORK"
start=$(now)
"$BIN/esacconv" mid -o eins S*.QVL >/dev/null 2>&1 || [ $? -eq 1 ]
mitte=$(now)
for f in S*.QVL; do "$BIN/esacconv" mid -o einzeln "$f" >/dev/null 2>&1 || [ $? -eq 1 ]; done
ende=$(now)
printf 'files written: one call %s, one call per file %s\n' "$(ls eins | wc -l)" "$(ls einzeln | wc -l)"
printf 'one call with -o:  %8.3f s\n' "$(awk "BEGIN { print $mitte - $start }")"
printf 'one call per file: %8.3f s\n' "$(awk "BEGIN { print $ende - $mitte }")"
