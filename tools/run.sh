#!/bin/sh
# Starts a program of the suite (melkonv unless named) in a working folder that holds the
# fonts and the samples (song collection, printer descriptions). The fonts are the build's
# own and are refreshed; samples already there are the user's and are left alone.
set -e
BUILD=${1:-build}
PROGRAM=${2:-melkonv}
BIN=$(cd "$BUILD/bin" && pwd)
if [ -z "$PROGRAM" ] || [ "${PROGRAM#*/}" != "$PROGRAM" ] || [ ! -x "$BIN/$PROGRAM" ]; then
  echo "run.sh: no program of the suite: $PROGRAM" >&2
  exit 2
fi
WORK=${MELODIAR_WORK:-$HOME/melodiar}
mkdir -p "$WORK"
cp -f "$BIN"/*.FNT "$WORK/"
for f in "$BIN"/data/*; do
  [ -e "$f" ] || continue
  [ -e "$WORK/$(basename "$f")" ] || cp "$f" "$WORK/"
done
cd "$WORK"
exec "$BIN/$PROGRAM"
