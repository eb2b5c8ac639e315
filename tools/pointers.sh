#!/bin/sh
# Draws a pointer with pfeilwerk as a user would and saves it: turns a picture of the
# pointer into a script of grid clicks and keys, runs pfeilwerk on it in FOLDER and leaves
# NAME.CUR there.
#   sh tools/pointers.sh BUILD PICTURE FOLDER
# The picture has 16 rows of 16 characters, then a line "hotspot X Y":
#   .  untouched screen    X  colour 0 (shape bit)    o  colour 15 (shape and pointer bit)
#   ~  inverted screen (pointer bit)
set -e
BIN=$(cd "$1/bin" && pwd)
PICTURE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
NAME=$(basename "$2" .txt)
cd "$3"
for f in "$BIN"/*.FNT; do [ -e "$(basename "$f")" ] || cp "$f" .; done
awk -v name="$NAME" '
  function klick(c, r) { printf "click %d %d\nwait 20\n", 105 + 10 * c, 105 + 10 * r }
  /^hotspot / { hx = $2; hy = $3; next }
  { zeile[n++] = $0 }
  END {
    print "wait 200"
    for (r = 0; r < n; r++) for (c = 0; c < 16; c++) {
      ch = substr(zeile[r], c + 1, 1)
      if (ch == "X" || ch == "o") klick(c, r)
    }
    print "key h"   # the mask switch: from now on the pointer mask
    for (r = 0; r < n; r++) for (c = 0; c < 16; c++) {
      ch = substr(zeile[r], c + 1, 1)
      if (ch == "o" || ch == "~") klick(c, r)
    }
    for (i = 0; i < hx; i++) print "key x"
    for (i = 0; i < hy; i++) print "key y"
    print "key s\ntype " name "\nkey Enter\nwait 100\nkey z"
  }' "$PICTURE" > "$NAME.skript"
PC_SCRIPT="$NAME.skript" PC_VIDEO=headless PC_CLOCK=virtual PC_SOUND=none PC_MIDI=none "$BIN/pfeilwerk"
rm -f "$NAME.skript"
