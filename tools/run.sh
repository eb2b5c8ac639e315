#!/bin/sh
# Starts a program (melkonv unless named) in a working folder that holds the fonts and the
# sample files. The fonts are the build's own and are refreshed; a sample already there is
# the user's and is left alone.
set -e
BUILD=${1:-build}
PROGRAM=${2:-melkonv}
BIN=$(cd "$BUILD/bin" && pwd)
WORK=${MELODIAR_WORK:-$HOME/melodiar}
mkdir -p "$WORK"
cp -f "$BIN"/*.FNT "$WORK/"
for f in "$BIN"/data/*; do
  [ -e "$f" ] || continue
  [ -e "$WORK/$(basename "$f")" ] || cp "$f" "$WORK/"
done
cd "$WORK"
echo "Starting $PROGRAM in $WORK"
status=0
"$BIN/$PROGRAM" || status=$?
# konfigurator left through its quit question ends with 222, as it always did: no failure.
[ "$PROGRAM" = konfigurator ] && [ "$status" -eq 222 ] && status=0
exit $status
