#!/bin/sh
# Puts Verovio's toolkit (one script with its WebAssembly inside) where esacconv html finds
# it. Without node or the npm registry the sites are made without it, and this says why.
#   site_engraver.sh NPM_DIR OUT
set -u
here=$(dirname "$0")
sh "$here/../tests/notation/npm_env.sh" "$1" 2>/dev/null
toolkit="$1/node_modules/verovio/dist/verovio-toolkit-wasm.js"
if [ ! -f "$toolkit" ]; then
  echo "esacconv html: Verovio could not be installed from the npm registry, the sites get no score engraver" >&2
  exit 0
fi
cp "$toolkit" "$2.tmp" && mv "$2.tmp" "$2"
