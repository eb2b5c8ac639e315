// Playing a song with Web Audio: its notes as the MIDI file has them, in the PC speaker's
// square wave as the suite renders it or in a soft sine, and which note sounds when.
(function () {
  'use strict';
  const TICKS_PER_QUARTER = 24;
  const SOUNDS = {
    // The speaker: a band-limited square at its own pitch, 0.15 loud, 1.5 ms to full.
    speaker: { type: 'square', level: 0.15, attack: 0.0015, release: 0.0015, hz: (n) => n[1] },
    sine: { type: 'sine', level: 0.3, attack: 0.01, release: 0.06, hz: (n) => 440 * Math.pow(2, (n[0] - 69) / 12) },
  };

  class Player {
    // notes: [key, speaker Hz, start, ticks, drawn]; onNote(index or -1) is told whenever
    // the sounding note changes, onEnd when the song is over or stopped.
    constructor(notes, onNote, onEnd) {
      this.notes = notes;
      this.onNote = onNote;
      this.onEnd = onEnd;
      this.context = null;
      this.voices = [];
      this.current = -1;  // the note sounding
      this.begun = -1;    // the last note begun
      this.frame = 0;
      // Seconds since the song's first tick; a test may put its own clock here.
      this.now = () => this.context.currentTime - this.origin;
    }

    get playing() { return this.context !== null; }

    secondsPerTick() { return 60 / (this.tempo * TICKS_PER_QUARTER); }

    // Starts at note `from` (0: the beginning).
    play(tempo, sound, from = 0) {
      this.stop(false);
      this.tempo = tempo;
      const s = SOUNDS[sound] || SOUNDS.speaker;
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      const context = new AudioContextClass();
      this.context = context;
      const master = context.createGain();
      master.connect(context.destination);
      const tick = this.secondsPerTick();
      this.begun = from - 1;
      const skip = from < this.notes.length ? this.notes[from][2] : 0;
      this.origin = context.currentTime + 0.05 - skip * tick;
      for (let i = from; i < this.notes.length; i++) {
        const n = this.notes[i];
        const start = this.origin + n[2] * tick, end = start + n[3] * tick;
        const osc = context.createOscillator();
        osc.type = s.type;
        osc.frequency.value = s.hz(n);
        const gain = context.createGain();
        gain.gain.setValueAtTime(0, start);
        gain.gain.linearRampToValueAtTime(s.level, start + s.attack);
        if (sound === 'sine') gain.gain.setTargetAtTime(s.level * 0.6, start + s.attack, 0.25);
        gain.gain.setValueAtTime(sound === 'sine' ? s.level * 0.6 : s.level, Math.max(start + s.attack, end - s.release));
        gain.gain.linearRampToValueAtTime(0, end);
        osc.connect(gain).connect(master);
        osc.start(start);
        osc.stop(end + 0.01);
        this.voices.push(osc);
      }
      const last = this.notes[this.notes.length - 1];
      this.end = last ? (last[2] + last[3]) * tick : 0;
      const follow = () => {
        if (!this.playing) return;
        this.update();
        if (this.playing) this.frame = requestAnimationFrame(follow);
      };
      this.frame = requestAnimationFrame(follow);
    }

    // The note sounding at the player's clock (-1 in a rest); the end of the song stops it.
    update() {
      const t = this.now(), tick = this.secondsPerTick(), notes = this.notes;
      if (t >= this.end) {
        this.stop(true);
        return;
      }
      let k = this.begun;
      while (k + 1 < notes.length && notes[k + 1][2] * tick <= t) k++;
      this.begun = k;
      const sounding = k >= 0 && t < (notes[k][2] + notes[k][3]) * tick ? k : -1;
      if (sounding !== this.current) {
        this.current = sounding;
        this.onNote(sounding);
      }
    }

    stop(tell = true) {
      cancelAnimationFrame(this.frame);
      if (this.context) {
        for (const v of this.voices) { try { v.stop(); } catch (e) { /* not started */ } }
        this.context.close();
      }
      this.voices = [];
      this.context = null;
      if (this.current !== -1) this.onNote(-1);
      this.current = -1;
      if (tell) this.onEnd();
    }
  }

  window.Player = Player;
})();
