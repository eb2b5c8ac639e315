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

  let html = '';
  site.songs.forEach((s, i) => {
    html += `<tr data-song="${i}">`;
    site.columns.forEach((c, j) => {
      const v = escape(s[VALUES + j]);
      html += j === titleColumn ? `<td class="title"><a href="${escape(s[2])}">${v || '(untitled)'}</a></td>` : `<td>${v}</td>`;
    });
    html += '</tr>';
  });
  body.innerHTML = html;
  const rows = Array.from(body.rows);
  const links = rows.map((r) => r.querySelector('a'));
  const texts = site.songs.map((s) => fold(s.slice(VALUES).join('\n')));
  let hits = null;  // the melodic search's matches: song index -> [first, last note], or null

  function apply() {
    const words = fold(filter.value).split(/\s+/).filter((w) => w);
    let shown = 0;
    rows.forEach((r, i) => {
      const show = (hits === null || hits.has(i)) && words.every((w) => texts[i].includes(w));
      if (r.hidden === show) r.hidden = !show;
      if (show) shown++;
    });
    count.textContent = shown === rows.length ? `${rows.length} songs` : `${shown} of ${rows.length} songs`;
    document.body.dataset.shown = String(shown);
  }

  let sorted = { column: -1, up: true };
  function sortBy(j) {
    const up = sorted.column === j ? !sorted.up : true;
    sorted = { column: j, up };
    const numeric = j === numberColumn;
    const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
    const order = rows.map((r, i) => i).sort((a, b) => {
      const x = site.songs[a][VALUES + j], y = site.songs[b][VALUES + j];
      const d = numeric ? Number(x) - Number(y) : collator.compare(x, y);
      return (up ? d : -d) || a - b;
    });
    const fragment = document.createDocumentFragment();
    for (const i of order) fragment.appendChild(rows[i]);
    body.appendChild(fragment);
    Array.from(headRow.cells).forEach((th, k) => th.setAttribute('aria-sort', k === j ? (up ? 'ascending' : 'descending') : 'none'));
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
    rows.forEach((r, i) => {
      const h = hits && hits.get(i);
      links[i].href = site.songs[i][2] + (h ? `#notes=${h[0]}-${h[1]}` : '');
    });
    apply();
  }

  // The engine and the collection files load after the table is shown.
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
  apply();
  if (!melody.disabled) {
    Promise.all([load('data/collections.js'), load('assets/search.js'), load('assets/engine.js')])
      .then(() => window.createEngine())
      .then((module) => {
        engine = new window.SearchEngine(module, site, window.SITE_FILES);
        document.body.dataset.engine = 'ready';
        if (melody.value.trim()) search();
      })
      .catch((e) => { melodyError.textContent = `The melodic search cannot start: ${e.message}`; });
  }
})();
