#!/bin/sh
# The web edition of the 8,000-song corpus: how long esacconv html takes to write it, how
# soon its index answers a filter in headless Chromium, how soon a song page shows its score.
#   bench/web/run.sh [BUILD]      (BUILD defaults to build)
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" esacconv melody_make_collection
N=8000
"$BIN/melody_make_collection" $N "$WORK/SAMMLUNG.QVL"
start=$(now)
"$BIN/esacconv" html -o "$WORK/site" "$WORK/SAMMLUNG.QVL" >/dev/null
end=$(now)
printf 'esacconv html, %d songs: %.2f s, %s files, %s\n' $N "$(awk "BEGIN { print $end - $start }")" \
  "$(find "$WORK/site" -type f | wc -l)" "$(du -sh "$WORK/site" | cut -f1)"
node "$ROOT/bench/web/pages.mjs" "$WORK/site" SAMMLUNG
