#!/bin/sh
# Engraves one song of the sample collection for the README: esacconv xml, Verovio (the
# npm package the notation tests install into the build folder), rsvg-convert to PNG.
#   tools/engrave.sh [BUILD] [SONG]      (defaults: build, 10) -> docs/score.png
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SONG=${2:-10}
sh "$ROOT/tests/notation/npm_env.sh" "$BUILD/notation-npm"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
NAME=$("$BUILD/bin/esacconv" xml -o "$WORK" "$ROOT/data/VOLKSLIE.QVL" "$SONG")
cat > "$WORK/bild.mjs" <<'JS'
import fs from 'node:fs';
const [dist, eingabe, ausgabe] = process.argv.slice(2);
const { default: erzeugen } = await import(dist + '/verovio-module-hum.mjs');
const { VerovioToolkit } = await import(dist + '/verovio.mjs');
const tk = new VerovioToolkit(await erzeugen());
tk.setOptions({ pageWidth: 1800, adjustPageHeight: true, footer: 'none', scale: 45, pageMarginTop: 40,
                pageMarginBottom: 40 });
tk.loadData(fs.readFileSync(eingabe, 'utf8'));
fs.writeFileSync(ausgabe, tk.renderToSVG(1));
JS
node "$WORK/bild.mjs" "$BUILD/notation-npm/node_modules/verovio/dist" "$WORK/$NAME" "$WORK/lied.svg"
rsvg-convert -b white "$WORK/lied.svg" -o "$ROOT/docs/score.png"
echo "docs/score.png: song $SONG ($NAME)"
