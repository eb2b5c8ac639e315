// A song page: the score engraved by Verovio in the page, the matched notes of a melodic
// search marked, Play and Stop with the sounding note marked in the score and on the
// keyboard, and the tempo.
(function () {
  'use strict';
  const song = window.SONG;
  const scoreBox = document.getElementById('score');
  const playButton = document.getElementById('play');
  const tempo = document.getElementById('tempo');
  const tempoValue = document.getElementById('tempo-value');
  const sound = document.getElementById('sound');
  const keyboard = new window.Keyboard(document.getElementById('keyboard'));
  let drawn = [];  // per sounding note, the score's note elements that draw it

  // The notes of a melodic search's match, from the link: #notes=FIRST-LAST (1-based).
  function matched() {
    const m = /notes=(\d+)-(\d+)/.exec(location.hash);
    return m ? [Number(m[1]) - 1, Number(m[2]) - 1] : null;
  }

  function markMatch() {
    const m = matched();
    drawn.forEach((elements, i) => {
      for (const e of elements) e.classList.toggle('hit', m !== null && i >= m[0] && i <= m[1]);
    });
  }

  let toolkit = null;
  // Lays the score out for the width of its box (loading it the first time) and draws it.
  function engrave(first) {
    const width = Math.max(300, scoreBox.clientWidth);
    const scale = width < 600 ? 30 : 40;
    toolkit.setOptions({
      scale, pageWidth: Math.round(width * 100 / scale), pageHeight: 60000, adjustPageHeight: true,
      pageMarginLeft: 20, pageMarginRight: 20, pageMarginTop: 10, pageMarginBottom: 10, header: 'none', footer: 'none',
      breaks: 'auto', svgViewBox: true,
    });
    if (first) toolkit.loadData(song.musicxml);
    else toolkit.redoLayout();
    let svg = '';
    for (let p = 1; p <= toolkit.getPageCount(); p++) svg += toolkit.renderToSVG(p);
    scoreBox.innerHTML = svg;
    const elements = Array.from(scoreBox.querySelectorAll('g.note'));
    let k = 0;
    drawn = song.notes.map((n) => elements.slice(k, (k += n[4])));
    markMatch();
    if (player.current >= 0) showNote(player.current);
    document.body.dataset.score = 'ready';
  }

  function startEngraver() {
    if (!song.musicxml || !window.verovio) return;
    const ready = () => {
      toolkit = new window.verovio.toolkit();
      engrave(true);
    };
    if (window.verovio.module.calledRun) ready();
    else window.verovio.module.onRuntimeInitialized = ready;
    let pending = 0;
    let lastWidth = scoreBox.clientWidth;
    window.addEventListener('resize', () => {
      if (!toolkit || scoreBox.clientWidth === lastWidth) return;
      lastWidth = scoreBox.clientWidth;
      clearTimeout(pending);
      pending = setTimeout(() => engrave(false), 150);
    });
  }

  let marked = [];
  function showNote(i) {
    for (const e of marked) e.classList.remove('playing');
    marked = i >= 0 && drawn[i] ? drawn[i] : [];
    for (const e of marked) e.classList.add('playing');
    keyboard.show(i >= 0 ? song.notes[i][0] : null);
    document.body.dataset.note = String(i);
  }

  function ended() {
    playButton.textContent = 'Play';
    playButton.setAttribute('aria-pressed', 'false');
  }

  const player = new window.Player(song.notes, showNote, ended);
  window.songPlayer = player;  // for the browser test's clock

  function toggle() {
    if (player.playing) {
      player.stop(true);
      return;
    }
    player.play(Number(tempo.value), sound.value);
    playButton.textContent = 'Stop';
    playButton.setAttribute('aria-pressed', 'true');
  }

  playButton.setAttribute('aria-pressed', 'false');
  playButton.addEventListener('click', toggle);
  // Space plays and stops wherever the page is, except in its own controls.
  document.addEventListener('keydown', (e) => {
    if (e.key !== ' ' || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.target.closest && e.target.closest('input, select, button, a, textarea')) return;
    e.preventDefault();
    toggle();
  });
  const restart = () => {
    tempoValue.value = tempo.value;
    if (player.playing) player.play(Number(tempo.value), sound.value, Math.max(0, player.begun));
  };
  tempo.addEventListener('input', restart);
  sound.addEventListener('change', restart);
  window.addEventListener('hashchange', markMatch);
  startEngraver();
})();
