#!/bin/sh
# Starts the main program in a working folder that holds the fonts and the sample collection.
set -e
BUILD=${1:-build}
BIN=$(cd "$BUILD/bin" && pwd)
WORK=${MELODIAR_WORK:-$HOME/melodiar}
mkdir -p "$WORK"
for f in "$BIN"/*.FNT "$BIN"/data/*; do
  [ -e "$f" ] || continue
  [ -e "$WORK/$(basename "$f")" ] || cp "$f" "$WORK/"
done
cd "$WORK"
if [ -x "$BIN/melkonv" ]; then exec "$BIN/melkonv"; fi
exec "$BIN/grademo"
