#!/bin/sh
# Installs Verovio's npm package into the build folder for the engraving and reading tests.
# Exit 77 (the tests' "skipped") when node or the npm registry is not there; once installed,
# it is kept. Pinned to 6.2.0: 6.3.0 reads **kern notes whose sharp or flat the key signature
# gives as naturals (its Humdrum reader leaves their sounding accidental out).
#   npm_env.sh DIR
set -u
DIR=$1
VERSION=6.2.0
grep -qs "\"version\": \"$VERSION\"" "$DIR/node_modules/verovio/package.json" && exit 0
command -v node >/dev/null && command -v npm >/dev/null || { echo "engraving test skipped: no node/npm" >&2; exit 77; }
mkdir -p "$DIR"
if ! npm install --prefix "$DIR" --no-audit --no-fund --silent "verovio@$VERSION" >/dev/null 2>&1; then
  echo "engraving test skipped: verovio cannot be installed from the npm registry" >&2
  exit 77
fi
