// The melodic search of the index page: `esacconv find` itself, built to WebAssembly, over
// the collection files as they are.
(function () {
  'use strict';
  class SearchEngine {
    // create: the module's factory; site: the catalogue; files: each collection, base64.
    static async start(create, site, files) {
      const engine = new SearchEngine();
      engine.out = [];
      engine.err = [];
      engine.module = await create({ print: (l) => engine.out.push(l), printErr: (l) => engine.err.push(l) });
      engine.module.FS.mkdir('/site');
      engine.files = files.map((b64, c) => {
        const text = atob(b64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
        engine.module.FS.writeFile(`/site/${c}.QVL`, bytes);
        return `/site/${c}.QVL`;
      });
      engine.first = [];  // per collection, the index of its first song in site.songs
      site.songs.forEach((s, i) => { if (engine.first[s[0]] === undefined) engine.first[s[0]] = i; });
      return engine;
    }

    // The query words as on find's command line: {error} or {hits: [{song, first, last}]},
    // a song index of the site and the notes of its first match, 1-based.
    find(words) {
      this.out.length = 0;
      this.err.length = 0;
      const args = [...words, ...this.files];
      const status = this.module.ccall('engine_find', 'number', ['string'], [args.join('\n')]);
      if (status === 2) {
        const said = this.err.filter((l) => !l.startsWith('Try ')).map((l) => l.replace(/^esacconv: /, ''));
        return { error: said.join(' ') || 'The query is not right.' };
      }
      const span = this.module.ccall('engine_span', 'number', ['string'], [words.join('\n')]);
      const hits = [];
      for (const line of this.out) {
        const f = line.split('\t');
        const c = this.files.indexOf(f[0]);
        if (c < 0 || f.length < 5) continue;
        const first = Number(f[4]);
        hits.push({ song: this.first[c] + Number(f[1]) - 1, first, last: span ? first + span - 1 : 0 });
      }
      return { hits };
    }
  }
  window.SearchEngine = SearchEngine;
})();
