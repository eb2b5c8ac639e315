// The notes of a Standard MIDI File as the test compares them: key, start and length in
// ticks, and the ticks to the quarter note.
export function midiNotes(bytes) {
  const division = bytes.readUInt16BE(12);
  const notes = [];
  let p = 14;
  while (p + 8 <= bytes.length && bytes.toString('latin1', p, p + 4) === 'MTrk') {
    const end = p + 8 + bytes.readUInt32BE(p + 4);
    p += 8;
    let time = 0, status = 0;
    const open = new Map();
    const number = () => {
      let v = 0, b;
      do { b = bytes[p++]; v = (v << 7) | (b & 0x7f); } while (b & 0x80);
      return v;
    };
    while (p < end) {
      time += number();
      if (bytes[p] & 0x80) status = bytes[p++];
      if (status === 0xff) {
        p++;
        p += number();
      } else if (status === 0xf0 || status === 0xf7) {
        p += number();
      } else {
        const kind = status & 0xf0, a = bytes[p++];
        const b = kind === 0xc0 || kind === 0xd0 ? 0 : bytes[p++];
        if (kind === 0x90 && b > 0) {
          open.set(a, notes.length);
          notes.push({ key: a, start: time, ticks: 0 });
        } else if ((kind === 0x80 || kind === 0x90) && open.has(a)) {
          const n = notes[open.get(a)];
          n.ticks = time - n.start;
          open.delete(a);
        }
      }
    }
    p = end;
  }
  return { division, notes };
}
