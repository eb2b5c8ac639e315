// The ABC files of esacconv as abcMIDI's abc2midi reads them: without a warning, and for every
// song of NOTATION.QVL and of the sample collection with the notes of its MIDI file.
//   node abcmidi_read.mjs ESACCONV DATA_DIR SAMPLE.QVL
// Exit 77 (the tests' "skipped") when abc2midi is not installed.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { first_difference, midi_toene } from './midi.mjs';

const [esacconv, data, sample] = process.argv.slice(2);
if (spawnSync('abc2midi', ['-ver']).error) {
  console.log('ABC test skipped: no abc2midi (Debian package abcmidi)');
  process.exit(77);
}
const failures = [];

// abc2midi on FILE, writing OUT; what it said beyond its version, the files it wrote and, for a
// file of several tunes, the list of its voices ("voice mapping:" and a line of numbers).
function abc2midi(file, out) {
  const r = spawnSync('abc2midi', [file, '-o', out], { encoding: 'utf8' });
  const said = (r.stdout + r.stderr).split('\n')
    .filter(l => l.trim() && !/^\S+ \S+ \d+ \d+ abc2midi$/.test(l) && !l.startsWith('writing MIDI file') &&
                 l !== 'voice mapping:' && !/^[\d ]+$/.test(l));
  if (r.status !== 0 || said.length) failures.push(`${path.basename(file)}: abc2midi says\n  ${said.join('\n  ')}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'abcmidi-read-'));
try {
  for (const [name, qvl] of [['table', path.join(data, 'NOTATION.QVL')], ['sample', sample]]) {
    const dir = path.join(work, name);
    for (const kind of ['abc', 'mid']) execFileSync(esacconv, [kind, '-o', dir, qvl], { stdio: 'pipe' });
    const songs = fs.readdirSync(dir).filter(f => f.endsWith('.MID')).sort();
    if (!songs.length) failures.push(`${qvl}: esacconv wrote no MIDI files`);
    for (const mid of songs) {
      const abc = path.join(dir, mid.slice(0, -4) + '.abc'), back = abc + '.mid';
      abc2midi(abc, back);
      if (!fs.existsSync(back)) continue;
      const difference = first_difference(midi_toene(fs.readFileSync(back)), midi_toene(fs.readFileSync(path.join(dir, mid))));
      if (difference) failures.push(`${path.basename(abc)}: ${difference}`);
    }
    // The whole collection as one tune book: a tune for every song, read without a warning.
    const book = path.join(dir, 'book.abc');
    fs.writeFileSync(book, execFileSync(esacconv, ['abc', qvl, '-']));
    abc2midi(book, path.join(dir, 'book.mid'));
    const tunes = fs.readFileSync(book, 'utf8').split('\n').filter(l => l.startsWith('X:')).length;
    if (tunes !== songs.length) failures.push(`${qvl}: the tune book holds ${tunes} tunes for ${songs.length} songs`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
for (const f of failures) console.log(f);
console.log(failures.length ? `${failures.length} failed` : 'all passed');
process.exit(failures.length ? 1 : 0);
