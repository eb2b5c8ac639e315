// The on-screen piano keyboard, drawn as melkonv draws it: five octaves from MIDI note 36
// to 96, the sounding key marked by a small red box.
(function () {
  'use strict';
  const LOW = 36, HIGH = 96;
  const WHITE = '#cacaca', DARK = '#2c0855', MARK = '#ff5555', MARK_INSIDE = '#ff55ff';
  // Each key's place from its octave's C, and whether it is black.
  const KEYS = [[0, false], [7, true], [14, false], [21, true], [28, false], [42, false], [49, true],
    [56, false], [63, true], [70, false], [77, true], [84, false]];
  const svgNS = 'http://www.w3.org/2000/svg';

  function element(name, attributes) {
    const e = document.createElementNS(svgNS, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
    return e;
  }

  class Keyboard {
    constructor(container) {
      const svg = element('svg', { viewBox: '-8 -9 521 89', class: 'piano', focusable: 'false' });
      svg.appendChild(element('rect', { x: -8, y: -9, width: 521, height: 89, fill: '#919191' }));
      svg.appendChild(element('rect', { x: -5, y: -6, width: 515, height: 83, fill: '#aeaeae' }));
      svg.appendChild(element('rect', { x: 0, y: 0, width: 505, height: 70, fill: WHITE }));
      for (let i = 1; i <= 35; i++) {
        const x = 14 * i;
        svg.appendChild(element('rect', { x: x, y: 0, width: 1, height: 70, fill: DARK }));
        if (i % 7 !== 0 && i % 7 !== 3) svg.appendChild(element('rect', { x: x - 3, y: 0, width: 7, height: 41, fill: DARK }));
      }
      this.mark = element('g', { class: 'mark', visibility: 'hidden' });
      this.mark.appendChild(element('rect', { x: 0, y: 0, width: 5, height: 10, fill: MARK }));
      this.mark.appendChild(element('rect', { x: 1, y: 1, width: 3, height: 8, fill: MARK_INSIDE }));
      this.mark.appendChild(element('rect', { x: 2, y: 2, width: 1, height: 6, fill: DARK }));
      svg.appendChild(this.mark);
      container.appendChild(svg);
      this.key = null;
    }

    // Marks the key of a MIDI note (null: none); keys beyond the keyboard stay unmarked.
    show(key) {
      this.key = key;
      if (key === null || key < LOW || key > HIGH) {
        this.mark.setAttribute('visibility', 'hidden');
        return;
      }
      const [offset, black] = KEYS[key % 12];
      const x = 5 + 98 * Math.floor((key - LOW) / 12) + offset;
      this.mark.setAttribute('transform', `translate(${x} ${black ? 25 : 50})`);
      this.mark.setAttribute('visibility', 'visible');
    }
  }

  window.Keyboard = Keyboard;
})();
