// The notes of a Standard MIDI File, as the notation tests compare them with esacconv's own.

export const TICKS = 24;  // to the quarter note, as NOTATION.TXT and esacconv's MIDI files count

// The notes of a Standard MIDI File as [key, onset, duration] in TICKS, onsets from the first
// note; bytes after the last track (esacconv's files end in a DOS end-of-file byte) are no chunk.
export function midi_toene(daten) {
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
  // Readers end each note a tick of theirs early (Verovio one of 120, abcMIDI one of 480), so
  // that repeated notes are heard apart: the times are compared on the grid of esacconv's
  // files, where that is less than half a tick.
  const erste = toene.length ? toene[0][1] : 0;
  const raster = t => Math.round(t * TICKS / ppq);
  return toene.map(([k, b, d]) => [k, raster(b - erste), raster(d)]);
}

// The first note where the notes a reader made differ from the MIDI file's, in words; null
// where they are the same.
export function first_difference(gelesen, erwartet) {
  const n = Math.max(gelesen.length, erwartet.length);
  const i = [...Array(n).keys()].find(k => String(gelesen[k]) !== String(erwartet[k]));
  if (i === undefined) return null;
  return `note ${i + 1} of ${n} (key, onset, duration in ticks) is ${gelesen[i] ? gelesen[i].join(', ') : 'missing'}, ` +
         `the MIDI file has ${erwartet[i] ? erwartet[i].join(', ') : 'none'}`;
}
