// The index page: every song in one table, sorted by any column, filtered as one types,
// and searched by melody with the engine of esacconv find, built into the page.
(function () {
  'use strict';
  const site = window.SITE;
  const table = document.getElementById('songs');
  const body = table.tBodies[0];
  const filter = document.getElementById('filter');
  const melody = document.getElementById('melody');
  const melodyError = document.getElementById('melody-error');
  const count = document.getElementById('count');
  const VALUES = 3;  // where a song's values begin
  const titleColumn = site.columns.findIndex((c) => c[0] === 'title');
  const numberColumn = site.columns.findIndex((c) => c[0] === 'number');

  const escape = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
  // Case and accents do not matter to the filter.
  const fold = (t) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

  // The heading: a button per column that sorts by it.
  const headRow = table.tHead.rows[0];
  site.columns.forEach((c, j) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.setAttribute('aria-sort', 'none');
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = c[1];
    b.addEventListener('click', () => sortBy(j));
    th.appendChild(b);
    headRow.appendChild(th);
  });

  // The rows are made when first shown, a screenful at once and the rest in chunks, so the
  // page answers at once even for thousands of songs.
  const FIRST = 60, CHUNK = 400;
  const rows = new Array(site.songs.length);
  const links = new Array(site.songs.length);
  const maker = document.createElement('tbody');
  function make(indices) {
    let html = '';
    for (const i of indices) {
      if (rows[i]) continue;
      const s = site.songs[i];
      html += `<tr data-song="${i}">`;
      site.columns.forEach((c, j) => {
        const v = escape(s[VALUES + j]);
        html += j === titleColumn ? `<td class="title"><a href="${escape(link(i))}">${v || '(untitled)'}</a></td>` : `<td>${v}</td>`;
      });
      html += '</tr>';
    }
    if (!html) return;
    maker.innerHTML = html;
    for (const r of Array.from(maker.rows)) {
      const i = Number(r.dataset.song);
      rows[i] = r;
      links[i] = r.querySelector('a');
    }
  }
  const texts = site.songs.map((s) => fold(s.slice(VALUES).join('\n')));
  let hits = null;  // the melodic search's matches: song index -> [first, last note], or null
  let order = site.songs.map((s, i) => i);
  const link = (i) => {
    const h = hits && hits.get(i);
    return site.songs[i][2] + (h && h[1] >= h[0] ? `#notes=${h[0]}-${h[1]}` : '');
  };

  let rendering = 0;
  function apply() {
    const words = fold(filter.value).split(/\s+/).filter((w) => w);
    const shown = order.filter((i) => (hits === null || hits.has(i)) && words.every((w) => texts[i].includes(w)));
    count.textContent = shown.length === order.length ? `${order.length} songs` : `${shown.length} of ${order.length} songs`;
    document.body.dataset.shown = String(shown.length);
    document.body.dataset.complete = '';
    const run = ++rendering;
    body.textContent = '';
    let at = 0;
    const more = () => {
      if (run !== rendering) return;
      const part = shown.slice(at, at + (at ? CHUNK : FIRST));
      make(part);
      const fragment = document.createDocumentFragment();
      for (const i of part) {
        links[i].href = link(i);
        fragment.appendChild(rows[i]);
      }
      body.appendChild(fragment);
      at += part.length;
      if (at < shown.length) {
        setTimeout(more, 0);
      } else {
        document.body.dataset.complete = '1';
        startEngine();
      }
    };
    more();
  }

  let sorted = { column: -1, up: true };
  function sortBy(j) {
    const up = sorted.column === j ? !sorted.up : true;
    sorted = { column: j, up };
    const numeric = j === numberColumn;
    const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
    order = site.songs.map((s, i) => i).sort((a, b) => {
      const x = site.songs[a][VALUES + j], y = site.songs[b][VALUES + j];
      const d = numeric ? Number(x) - Number(y) : collator.compare(x, y);
      return (up ? d : -d) || a - b;
    });
    Array.from(headRow.cells).forEach((th, k) => th.setAttribute('aria-sort', k === j ? (up ? 'ascending' : 'descending') : 'none'));
    apply();
  }

  // The query as the shell would split it: words, with "..." or '...' keeping spaces.
  function words(text) {
    const out = [];
    const re = /"([^"]*)"|'([^']*)'|(\S+)/g;
    let m;
    while ((m = re.exec(text))) out.push(m[1] ?? m[2] ?? m[3]);
    return out;
  }

  let engine = null;
  function search() {
    const query = melody.value.trim();
    melodyError.textContent = '';
    if (!query) {
      hits = null;
    } else if (!engine) {
      melodyError.textContent = 'The melodic search is still loading.';
      return;
    } else {
      const result = engine.find(words(query));
      if (result.error) {
        melodyError.textContent = result.error;
        hits = new Map();
      } else {
        hits = new Map(result.hits.map((h) => [h.song, [h.first, h.last]]));
      }
    }
    apply();
  }

  function load(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.body.appendChild(s);
    });
  }

  filter.addEventListener('input', apply);
  melody.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      search();
    }
  });
  melody.addEventListener('search', search);
  document.getElementById('search').addEventListener('submit', (e) => e.preventDefault());
  // The engine and the collection files load once the table is whole, or as soon as the
  // melody field is used.
  let starting = false;
  function startEngine() {
    if (starting || melody.disabled) return;
    starting = true;
    Promise.all([load('data/collections.js'), load('assets/search.js'), load('assets/engine.js')])
      .then(() => window.SearchEngine.start(window.createEngine, site, window.SITE_FILES))
      .then((started) => {
        engine = started;
        document.body.dataset.engine = 'ready';
        if (melody.value.trim()) search();
      })
      .catch((e) => { melodyError.textContent = `The melodic search cannot start: ${e.message}`; });
  }
  melody.addEventListener('focus', startEngine);
  apply();
})();
