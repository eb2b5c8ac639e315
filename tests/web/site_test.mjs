// The web edition in a real browser, opened from file://: the index holds every song,
// filter and melodic search leave the rows esacconv find gives, every song page draws a
// note per note of its MIDI file, Play sounds and marks the notes in the song's rhythm,
// Stop ends it, nothing logs an error, and the pages look as the golden images.
//   node site_test.mjs ESACCONV COLLECTION GOLDEN_DIR WORK_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { Browser, chromiumPath } from './chromium.mjs';
import { TICKS, midi_toene } from '../notation/midi.mjs';

const [esacconv, collection, golden, work] = process.argv.slice(2);
if (!chromiumPath()) {
  console.log('web test skipped: no chromium (Debian package chromium)');
  process.exit(77);
}
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const site = path.join(work, 'site');
const made = spawnSync(esacconv, ['html', collection, '-o', 'site'], { cwd: work, encoding: 'utf8' });
check(made.status === 0, `esacconv html exits 0 (${made.status}): ${made.stderr}`);
check(JSON.stringify(fs.readdirSync(work)) === '["site"]', `nothing but the site is written: ${fs.readdirSync(work)}`);
const songs = execFileSync(esacconv, ['list', '-l', collection], { encoding: 'utf8' }).trim().split('\n').map((l) => l.split('\t'));
const url = (p) => pathToFileURL(path.join(site, p)).href;
const searchBuilt = fs.existsSync(path.join(site, 'assets', 'engine.js'));

// The numbers of the songs esacconv find gives for a query.
function found(query) {
  const r = spawnSync(esacconv, ['find', ...query, collection], { encoding: 'utf8' });
  check(r.status === 0 || r.status === 1, `esacconv find ${query.join(' ')} runs (${r.status}): ${r.stderr}`);
  return r.stdout.trim() ? r.stdout.trim().split('\n').map((l) => Number(l.split('\t')[1])) : [];
}

const browser = await Browser.launch();
try {
  const page = await browser.newPage(1200, 900);
  const shownNumbers = async () => (await page.until('document.body.dataset.complete === "1"'), page.eval(
    `Array.from(document.querySelectorAll('#songs tbody tr')).filter((r) => !r.hidden).map((r) => SITE.songs[r.dataset.song][1]).sort((a, b) => a - b)`));

  // The table holds every song, as esacconv list names it.
  await page.goto(url('index.html'));
  await page.until('document.body.dataset.complete === "1"');
  const rows = await page.eval(`Array.from(document.querySelectorAll('#songs tbody tr')).map((r) => Array.from(r.cells).map((c) => c.textContent))`);
  check(rows.length === songs.length, `the table has ${rows.length} rows, the collection ${songs.length} songs`);
  songs.forEach(([n, signature, title], i) => {
    const r = rows[i] || [];
    check(r[1] === n && r[2] === signature && r[3] === title, `row ${i + 1} is song ${n} ${signature} ${title}: ${r}`);
  });

  // Typing a filter leaves the songs with the word in any column.
  await page.eval(`document.getElementById('filter').focus()`);
  await page.type('Lamb');
  const lamb = songs.filter((s) => s[2].toLowerCase().includes('lamb')).map((s) => Number(s[0]));
  check(lamb.length > 0 && JSON.stringify(await shownNumbers()) === JSON.stringify(lamb), `the filter "Lamb" leaves songs ${lamb}`);
  await page.eval(`(() => { const f = document.getElementById('filter'); f.value = ''; f.dispatchEvent(new Event('input')); })()`);

  // A melodic query leaves what esacconv find gives, alone and with a filter.
  if (searchBuilt) {
    await page.until('document.body.dataset.engine === "ready"');
    for (const [query, typed, filter] of [
      [['--pitch', 'c d e f'], '--pitch "c d e f"', ''],
      [['--interval', '+2 +2 +1', '--start'], "--interval '+2 +2 +1' --start", ''],
      [['--contour', 'UUD'], '--contour UUD', '4/4'],
      [['--pitch', 'x'], '--pitch x', ''],
    ]) {
      const r = spawnSync(esacconv, ['find', ...query, collection], { encoding: 'utf8' });
      await page.eval(`(() => { const f = document.getElementById('filter'); f.value = ${JSON.stringify(filter)}; f.dispatchEvent(new Event('input')); })()`);
      await page.eval(`(() => { const m = document.getElementById('melody'); m.value = ''; m.focus(); })()`);
      await page.type(typed);
      await page.key('Enter', 'Enter', 13, '\r');
      const shown = await shownNumbers();
      const error = await page.eval(`document.getElementById('melody-error').textContent`);
      if (r.status === 2) {
        check(error !== '' && shown.length === 0, `the bad query ${typed} is told in the page: "${error}" (find: ${r.stderr.trim()})`);
        continue;
      }
      const wanted = found(query).filter((n) => !filter || songs[n - 1] && rows[n - 1].join('\t').includes(filter));
      check(JSON.stringify(shown) === JSON.stringify(wanted), `${typed} ${filter ? `with the filter ${filter} ` : ''}shows ${shown}, find gives ${wanted}`);
      check(error === '', `${typed} gives no error: ${error}`);
    }
  } else {
    console.log('melodic search part skipped: the site was built without engine.js (no emcc)');
  }
  check(page.errors.length === 0, `the index logs no errors: ${page.errors.join('; ')}`);

  // Keyboard: Tab reaches a title, Enter opens its song.
  await page.goto(url('index.html'));
  await page.until('document.body.dataset.shown');
  let onLink = false;
  for (let i = 0; i < 40 && !onLink; i++) {
    await page.key('Tab', 'Tab', 9);
    onLink = await page.eval(`document.activeElement.tagName === 'A' && document.activeElement.closest('td') !== null`);
  }
  check(onLink, 'Tab reaches the first title');
  await page.key('Enter', 'Enter', 13, '\r');
  await page.until('document.body.classList.contains("song")');
  check((await page.eval('location.pathname')).endsWith('/1.html'), 'Enter opens the first song');

  // Every song page draws the notes of its MIDI file, and plays them in their rhythm.
  for (const [n, signature] of songs) {
    const file = `${path.basename(collection, path.extname(collection))}/${n}`;
    await page.goto(url(`${file}.html`));
    await page.until('document.body.dataset.score === "ready"');
    const midi = midi_toene(fs.readFileSync(path.join(site, `${file}.mid`)));  // [key, onset, ticks]
    const song = await page.eval(`({ notes: SONG.notes, drawn: document.querySelectorAll('#score svg g.note').length, title: document.title })`);
    check(song.title.includes(signature), `song ${n}'s title names ${signature}: ${song.title}`);
    check(JSON.stringify(song.notes.map((x) => x[0])) === JSON.stringify(midi.map((x) => x[0])), `song ${n} plays the keys of its MIDI file`);
    check(song.notes.every((x) => x[4] >= 1) && song.drawn === song.notes.reduce((a, x) => a + x[4], 0),
      `song ${n}'s score draws ${song.drawn} notes for its ${midi.length} MIDI notes`);
    check(song.drawn >= midi.length, `song ${n}: a note element per MIDI note`);

    // Space plays: the audio graph runs, one voice per note.
    await page.key(' ', 'Space', 32, ' ');
    await page.until('window.songPlayer.playing');
    const state = await page.eval(`({ state: songPlayer.context.state, voices: songPlayer.voices.length, button: document.getElementById('play').textContent })`);
    check(state.state === 'running' && state.voices === midi.length && state.button === 'Stop',
      `song ${n}: Play starts the graph: ${JSON.stringify(state)}`);
    // Under the test's clock, the middle of each MIDI note marks that note, in the score
    // and on the keyboard, in order.
    await page.eval(`songPlayer.now = () => window.testClock; window.testClock = 0; true`);
    const secondsPerTick = 60 / (100 * TICKS);
    let inOrder = true;
    for (let i = 0; i < midi.length; i++) {
      const [key, onset, ticks] = midi[i];
      const t = (onset + ticks / 2) * secondsPerTick;
      const seen = await page.eval(`(() => { window.testClock = ${t}; songPlayer.update(); return {
        note: Number(document.body.dataset.note), marked: document.querySelectorAll('#score g.note.playing').length,
        key: document.querySelector('.piano .mark').getAttribute('visibility') }; })()`);
      if (seen.note !== i || seen.marked < 1 || (seen.key === 'visible') !== (key >= 36 && key <= 96)) {
        inOrder = false;
        console.log(`song ${n} note ${i + 1} at ${t.toFixed(3)} s: ${JSON.stringify(seen)}`);
        break;
      }
    }
    check(inOrder, `song ${n}: the marked note follows the MIDI file's rhythm`);
    // Space again stops.
    await page.key(' ', 'Space', 32, ' ');
    const stopped = await page.eval(`({ playing: songPlayer.playing, button: document.getElementById('play').textContent, marked: document.querySelectorAll('#score g.note.playing').length })`);
    check(!stopped.playing && stopped.button === 'Play' && stopped.marked === 0, `song ${n}: Stop ends it: ${JSON.stringify(stopped)}`);
    check(page.errors.length === 0, `song ${n} logs no errors: ${page.errors.join('; ')}`);
    page.errors.length = 0;
  }

  // A melodic search's match is marked in the score it links to.
  await page.goto('about:blank');
  await page.goto(`${url(`${path.basename(collection, path.extname(collection))}/1.html`)}#notes=2-4`);
  await page.until('document.body.dataset.score === "ready"');
  check(await page.eval(`Array.from(document.querySelectorAll('#score g.note')).map((e) => e.classList.contains('hit')).slice(0, 5).join()`) ===
    'false,true,true,true,false', 'notes 2 to 4 of the link are marked');
  await page.close();

  // How the pages look, at a phone's width and a wide screen.
  const shots = [];
  for (const [width, height] of [[1200, 900], [390, 844]]) {
    const p = await browser.newPage(width, height);
    // The song as a search's link opens it (notes 9 to 12 matched), its second note sounding.
    for (const [name, file, ready, shown] of [['index', url('index.html'), 'document.body.dataset.shown', 'true'],
      ['song', `${url(`${path.basename(collection, path.extname(collection))}/3.html`)}#notes=9-12`,
        'document.body.dataset.score === "ready"',
        `(() => { document.getElementById('play').click(); songPlayer.now = () => 0.9; songPlayer.update(); return true; })()`]]) {
      await p.goto(file);
      await p.until(ready);
      await p.eval(shown);
      await p.eval('document.fonts.ready.then(() => true)');
      const shot = path.join(work, `${name}-${width}.png`);
      await p.screenshot(shot);
      shots.push([shot, path.join(golden, `${name}-${width}.png`)]);
      await p.eval(`window.songPlayer && songPlayer.playing ? (songPlayer.stop(), true) : true`);
    }
    check(p.errors.length === 0, `the pages at ${width} px log no errors: ${p.errors.join('; ')}`);
    await p.close();
  }
  for (const [shot, gold] of shots) {
    if (process.env.UPDATE_GOLDEN) fs.copyFileSync(shot, gold);
    const r = spawnSync(fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3', [path.join(path.dirname(new URL(import.meta.url).pathname), 'same_image.py'), shot, gold], { encoding: 'utf8' });
    check(r.status === 0, `${path.basename(shot)} looks as ${gold}: ${r.stdout.trim()} ${r.stderr.trim()}`);
  }
} finally {
  await browser.close();
}
if (failures) {
  console.log(`${failures} checks failed; the pages are in ${site}`);
  process.exit(1);
}
console.log('web edition: all checks passed');
