#!/bin/sh
# Installs Verovio's npm package into the build folder for the engraving test. Exit 77 (the
# tests' "skipped") when node or the npm registry is not there; once installed, it is kept.
#   npm_umgebung.sh DIR
set -u
DIR=$1
[ -f "$DIR/node_modules/verovio/package.json" ] && exit 0
command -v node >/dev/null && command -v npm >/dev/null || { echo "engraving test skipped: no node/npm" >&2; exit 77; }
mkdir -p "$DIR"
if ! npm install --prefix "$DIR" --no-audit --no-fund --silent verovio@6 >/dev/null 2>&1; then
  echo "engraving test skipped: verovio cannot be installed from the npm registry" >&2
  exit 77
fi
