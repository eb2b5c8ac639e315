// The **kern and MusicXML files of esacconv as Verovio (its npm package) reads them: each small
// song of NOTATION.QVL means what NOTATION.TXT says, and every song's notes are its MIDI file's.
//   node verovio_read.mjs NODE_MODULES ESACCONV DATA_DIR SAMPLE.QVL
// Exit 77 (the tests' "skipped") when the package is not installed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [module_dir, esacconv, daten, probe] = process.argv.slice(2);
const dist = path.join(module_dir, 'verovio', 'dist');
if (!fs.existsSync(path.join(dist, 'verovio.mjs'))) {
  console.log('notation test skipped: no verovio');
  process.exit(77);
}
const { default: createVerovioModule } = await import(pathToFileURL(path.join(dist, 'verovio-module-hum.mjs')));
const { VerovioToolkit } = await import(pathToFileURL(path.join(dist, 'verovio.mjs')));
const tk = new VerovioToolkit(await createVerovioModule());

const TICKS = 24;  // to the quarter note, as NOTATION.TXT and esacconv's MIDI files count
const fehler = [];

// The notes of a Standard MIDI File as [key, onset, duration] in TICKS, onsets from the first
// note; bytes after the last track (esacconv's files end in a DOS end-of-file byte) are no chunk.
function midi_toene(daten) {
  const ppq = daten.readUInt16BE(12);
  const toene = [];
  for (let i = 14; i + 8 <= daten.length; ) {
    const ende = i + 8 + daten.readUInt32BE(i + 4);
    let zeit = 0, status = 0;
    const klingt = new Map();
    for (let j = i + 8; j < ende; ) {
      let wert = 0;
      do wert = (wert << 7) | (daten[j] & 0x7f); while (daten[j++] & 0x80);
      zeit += wert;
      if (daten[j] & 0x80) status = daten[j++];
      if (status === 0xff || status === 0xf0 || status === 0xf7) {
        if (status === 0xff) j++;
        let laenge = 0;
        do laenge = (laenge << 7) | (daten[j] & 0x7f); while (daten[j++] & 0x80);
        j += laenge;
        status = 0;
        continue;
      }
      const art = status & 0xf0, taste = daten[j];
      j += art === 0xc0 || art === 0xd0 ? 1 : 2;
      if (art === 0x90 && daten[j - 1]) {
        klingt.set(taste, toene.length);
        toene.push([taste, zeit, 0]);
      } else if ((art === 0x80 || art === 0x90) && klingt.has(taste)) {
        const t = toene[klingt.get(taste)];
        t[2] = zeit - t[1];
        klingt.delete(taste);
      }
    }
    i = ende;
  }
  toene.sort((a, b) => a[1] - b[1] || a[0] - b[0]);
  // Verovio ends each note one of its 120 ticks early, so that repeated notes are heard apart:
  // the times are compared on the grid of esacconv's files, where that is less than half a tick.
  const erste = toene.length ? toene[0][1] : 0;
  const raster = t => Math.round(t * TICKS / ppq);
  return toene.map(([k, b, d]) => [k, raster(b - erste), raster(d)]);
}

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
  for (const art of ['kern', 'xml']) umwandeln(art, 'tabelle', path.join(daten, 'NOTATION.QVL'));
  for (const [kennung, erwartet] of tabelle) {
    for (const endung of ['.krn', '.musicxml']) {
      if (!laden(path.join(arbeit, 'tabelle', kennung + endung))) continue;
      tk.renderToMIDI();  // the sounding pitches getMIDIValuesForElement gives
      const gelesen = bedeutung();
      if (gelesen !== erwartet) fehler.push(`${kennung}${endung} means\n  ${gelesen}\nnot\n  ${erwartet}`);
    }
  }

  // 2. Every song of the sample collection against its MIDI file.
  for (const art of ['kern', 'xml', 'mid']) umwandeln(art, 'probe', probe);
  const lieder = fs.readdirSync(path.join(arbeit, 'probe')).filter(d => d.endsWith('.MID')).sort();
  if (!lieder.length) fehler.push(`${probe}: esacconv wrote no MIDI files`);
  for (const mid of lieder) {
    const erwartet = midi_toene(fs.readFileSync(path.join(arbeit, 'probe', mid)));
    for (const endung of ['.krn', '.musicxml']) {
      const datei = mid.slice(0, -4) + endung;
      if (!laden(path.join(arbeit, 'probe', datei))) continue;
      const gelesen = midi_toene(Buffer.from(tk.renderToMIDI(), 'base64'));
      const n = Math.max(gelesen.length, erwartet.length);
      const i = [...Array(n).keys()].find(k => String(gelesen[k]) !== String(erwartet[k]));
      if (i !== undefined) {
        fehler.push(`${datei}: note ${i + 1} of ${n} (key, onset, duration in ticks) is ` +
                    `${gelesen[i] ? gelesen[i].join(', ') : 'missing'}, the MIDI file has ` +
                    `${erwartet[i] ? erwartet[i].join(', ') : 'none'}`);
      }
    }
  }
} finally {
  fs.rmSync(arbeit, { recursive: true, force: true });
}
for (const f of fehler) console.log(f);
console.log(fehler.length ? `${fehler.length} failed` : 'all passed');
process.exit(fehler.length ? 1 : 0);
