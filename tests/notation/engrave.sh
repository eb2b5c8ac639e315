#!/bin/sh
# Converts the table of small songs and the sample collection to **kern, MusicXML and MEI
# and engraves every file with Verovio.
#   engrave.sh NPM_DIR ESACCONV DATA_DIR SAMPLE.QVL
set -eu
[ -f "$1/node_modules/verovio/package.json" ] || { echo "engraving test skipped: no verovio"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for art in kern xml mei; do
  "$2" $art -o "$WORK" "$3/NOTATION.QVL" >/dev/null
  "$2" $art -o "$WORK" "$4" >/dev/null
done
node "$(dirname "$0")/verovio_engrave.mjs" "$1/node_modules" "$WORK"/*.krn "$WORK"/*.musicxml "$WORK"/*.mei
