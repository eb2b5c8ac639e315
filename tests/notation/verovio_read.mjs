// The **kern, MusicXML and MEI files of esacconv as Verovio (its npm package) reads them: each
// small song of NOTATION.QVL means what NOTATION.TXT says, and every song's notes are its MIDI
// file's.
//   node verovio_read.mjs NODE_MODULES ESACCONV DATA_DIR SAMPLE.QVL
// Exit 77 (the tests' "skipped") when the package is not installed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { first_difference, midi_toene, TICKS } from './midi.mjs';

const [module_dir, esacconv, daten, probe] = process.argv.slice(2);
const dist = path.join(module_dir, 'verovio', 'dist');
if (!fs.existsSync(path.join(dist, 'verovio.mjs'))) {
  console.log('notation test skipped: no verovio');
  process.exit(77);
}
const { default: createVerovioModule } = await import(pathToFileURL(path.join(dist, 'verovio-module-hum.mjs')));
const { VerovioToolkit } = await import(pathToFileURL(path.join(dist, 'verovio.mjs')));
const tk = new VerovioToolkit(await createVerovioModule());

const fehler = [];

// The elements of the MEI Verovio exports, in document order: name, attributes, closing or not.
function mei_elemente(mei) {
  const elemente = [];
  for (const [, zu, name, rest] of mei.matchAll(/<(\/?)([\w.:]+)([^>]*)>/g)) {
    const attr = {};
    for (const [, k, v] of rest.matchAll(/([\w.:]+)="([^"]*)"/g)) attr[k] = v;
    elemente.push({ name, attr, zu: zu === '/', leer: rest.endsWith('/') });
  }
  return elemente;
}

const WERT = { maxima: 32, long: 16, breve: 8 };  // in quarter notes
const STUFE = { c: 0, d: 2, e: 4, f: 5, g: 7, a: 9, b: 11 };
const ZEICHEN = { '-2': 'bb', '-1': 'b', 0: '', 1: '#', 2: '##' };

// What Verovio made of a song, in NOTATION.TXT's words: the notes as written with their ticks,
// "-" on a note tied into the next, "|" between bars, [meter] where one is set, [free] without.
function bedeutung() {
  const elemente = mei_elemente(tk.getMEI({}));
  const gebunden = new Set();
  for (const e of elemente) {
    if (e.name === 'tie' && e.attr.startid) gebunden.add(e.attr.startid.slice(1));
  }
  const teile = [], tuplets = [];
  let taktarten = [], takt = [], erster = true;
  for (const e of elemente) {
    if (e.name === 'meterSig' && e.attr.count) taktarten.push(`[${e.attr.count}/${e.attr.unit}]`);
    else if (e.name === 'tuplet' && !e.leer) e.zu ? tuplets.pop() : tuplets.push(e.attr.numbase / e.attr.num);
    else if ((e.name === 'note' || e.name === 'rest') && !e.zu) {
      const punkte = Number(e.attr.dots || 0);
      let ticks = (WERT[e.attr.dur] || 4 / e.attr.dur) * TICKS * (2 - 2 ** -punkte);
      for (const t of tuplets) ticks *= t;
      ticks = Math.round(ticks);
      if (e.name === 'rest') {
        takt.push(`r:${ticks}`);
        continue;
      }
      const id = e.attr['xml:id'];
      const hoehe = tk.getMIDIValuesForElement(id).pitch;
      const natuerlich = 12 * (Number(e.attr.oct) + 1) + STUFE[e.attr.pname];
      takt.push(`${e.attr.pname.toUpperCase()}${ZEICHEN[hoehe - natuerlich] ?? `?${hoehe}`}${e.attr.oct}:${ticks}` +
                (gebunden.has(id) ? '-' : ''));
    } else if (e.name === 'measure' && e.zu && takt.length) {
      // A meter set before a bar without notes goes with the next one.
      teile.push(...(erster ? [] : ['|']), ...(erster && !taktarten.length ? ['[free]'] : []), ...taktarten, ...takt);
      erster = false;
      taktarten = [];
      takt = [];
    }
  }
  return teile.join(' ');
}

function laden(datei) {
  if (!tk.loadData(fs.readFileSync(datei, 'utf8'))) {
    fehler.push(`${path.basename(datei)}: Verovio cannot read it`);
    return false;
  }
  return true;
}

const arbeit = fs.mkdtempSync(path.join(os.tmpdir(), 'verovio-lesen-'));
try {
  const umwandeln = (art, ordner, qvl) =>
    execFileSync(esacconv, [art, '-o', path.join(arbeit, ordner), qvl], { stdio: 'pipe' });

  // 1. The table of small songs.
  const tabelle = fs.readFileSync(path.join(daten, 'NOTATION.TXT'), 'utf8').split('\n')
    .filter(z => z.trim() && !z.startsWith('#')).map(z => z.split('\t'));
  for (const art of ['kern', 'xml', 'mei']) umwandeln(art, 'tabelle', path.join(daten, 'NOTATION.QVL'));
  for (const [kennung, erwartet] of tabelle) {
    for (const endung of ['.krn', '.musicxml', '.mei']) {
      if (!laden(path.join(arbeit, 'tabelle', kennung + endung))) continue;
      tk.renderToMIDI();  // the sounding pitches getMIDIValuesForElement gives
      const gelesen = bedeutung();
      if (gelesen !== erwartet) fehler.push(`${kennung}${endung} means\n  ${gelesen}\nnot\n  ${erwartet}`);
    }
  }

  // 2. Every song of the sample collection against its MIDI file.
  for (const art of ['kern', 'xml', 'mei', 'mid']) umwandeln(art, 'probe', probe);
  const lieder = fs.readdirSync(path.join(arbeit, 'probe')).filter(d => d.endsWith('.MID')).sort();
  if (!lieder.length) fehler.push(`${probe}: esacconv wrote no MIDI files`);
  for (const mid of lieder) {
    const erwartet = midi_toene(fs.readFileSync(path.join(arbeit, 'probe', mid)));
    for (const endung of ['.krn', '.musicxml', '.mei']) {
      const datei = mid.slice(0, -4) + endung;
      if (!laden(path.join(arbeit, 'probe', datei))) continue;
      const abweichung = first_difference(midi_toene(Buffer.from(tk.renderToMIDI(), 'base64')), erwartet);
      if (abweichung) fehler.push(`${datei}: ${abweichung}`);
    }
  }
} finally {
  fs.rmSync(arbeit, { recursive: true, force: true });
}
for (const f of fehler) console.log(f);
console.log(fehler.length ? `${fehler.length} failed` : 'all passed');
process.exit(fehler.length ? 1 : 0);
