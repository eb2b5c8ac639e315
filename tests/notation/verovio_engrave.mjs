// Engraves **kern, MusicXML and MEI files with Verovio (its npm package) and fails on any error
// or warning it reports; with --svg DIR it also keeps each engraving as DIR/NAME.svg.
//   node verovio_engrave.mjs NODE_MODULES [--svg DIR] FILE...
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [module_dir, ...rest] = process.argv.slice(2);
let svg_dir = null;
if (rest[0] === '--svg') {
  svg_dir = rest[1];
  rest.splice(0, 2);
}
const dist = path.join(module_dir, 'verovio', 'dist');
const { default: createVerovioModule } = await import(pathToFileURL(path.join(dist, 'verovio-module-hum.mjs')));
const { VerovioToolkit, enableLog, enableLogToBuffer, LOG_WARNING } = await import(
  pathToFileURL(path.join(dist, 'verovio.mjs')));
const module = await createVerovioModule();
// Warnings and errors are gathered for getLog instead of going to the console.
enableLogToBuffer(1, module);
enableLog(LOG_WARNING, module);
const tk = new VerovioToolkit(module);
let failed = 0;
for (const file of rest) {
  const ok = tk.loadData(fs.readFileSync(file, 'utf8'));
  const svg = ok ? tk.renderToSVG(1) : '';
  const log = tk.getLog().trim();
  if (!ok || !svg.includes('<svg') || log) {
    failed++;
    console.log(`${path.basename(file)}: ${log || 'no score'}`);
  }
  if (svg_dir) fs.writeFileSync(path.join(svg_dir, path.basename(file) + '.svg'), svg);
}
console.log(`${rest.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
