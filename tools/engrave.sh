#!/bin/sh
# Engraves one song of a collection as a PNG picture: esacconv xml, Verovio (the npm package
# the notation tests install into the build folder), rsvg-convert.
#   sh tools/engrave.sh [--force] SONG OUT.png [COLLECTION] [BUILD]
# Defaults: data/VOLKSLIE.QVL, build. A file that git tracks (the README's docs/score.png)
# is replaced only when --force comes first.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FORCE=no
[ "${1:-}" = --force ] && { FORCE=yes; shift; }
if [ $# -lt 2 ]; then
  echo "usage: sh tools/engrave.sh [--force] SONG OUT.png [COLLECTION] [BUILD]" >&2
  exit 2
fi
SONG=$1 OUT=$2 COLLECTION=${3:-$ROOT/data/VOLKSLIE.QVL}
BUILD=$(cd "${4:-$ROOT/build}" && pwd)
if [ $FORCE = no ] && [ -e "$OUT" ] && git -C "$(dirname "$OUT")" ls-files --error-unmatch "$(basename "$OUT")" >/dev/null 2>&1; then
  echo "engrave: $OUT is a file of the repository; say --force to replace it" >&2
  exit 1
fi
sh "$ROOT/tests/notation/npm_env.sh" "$BUILD/notation-npm"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
NAME=$("$BUILD/bin/esacconv" xml -o "$WORK" "$COLLECTION" "$SONG")
cat > "$WORK/page.mjs" <<'JS'
import fs from 'node:fs';
const [dist, input, output] = process.argv.slice(2);
const { default: createModule } = await import(dist + '/verovio-module-hum.mjs');
const { VerovioToolkit } = await import(dist + '/verovio.mjs');
const tk = new VerovioToolkit(await createModule());
tk.setOptions({ pageWidth: 1800, adjustPageHeight: true, footer: 'none', scale: 45, pageMarginTop: 40,
                pageMarginBottom: 40 });
tk.loadData(fs.readFileSync(input, 'utf8'));
fs.writeFileSync(output, tk.renderToSVG(1));
JS
node "$WORK/page.mjs" "$BUILD/notation-npm/node_modules/verovio/dist" "$WORK/$NAME" "$WORK/song.svg"
# Beside OUT first, then renamed: a picture that stood there is never left half-written.
TMP_OUT=$(dirname "$OUT")/.engrave.$$.png
rsvg-convert -b white "$WORK/song.svg" -o "$TMP_OUT" || { rm -f "$TMP_OUT"; exit 1; }
mv "$TMP_OUT" "$OUT"
echo "$OUT: song $SONG ($NAME)"
