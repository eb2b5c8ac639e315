// The melodic search of the index page: esacconv find's own engine, built to WebAssembly,
// over the collection files as they are.
(function () {
  'use strict';
  class SearchEngine {
    constructor(module, site, files) {
      this.module = module;
      this.first = [];  // per collection, the index of its first song in site.songs
      module.FS.mkdir('/site');
      files.forEach((b64, c) => {
        const text = atob(b64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
        module.FS.writeFile(`/site/${c}.QVL`, bytes);
      });
      site.songs.forEach((s, i) => { if (this.first[s[0]] === undefined) this.first[s[0]] = i; });
      this.files = files.map((f, c) => `/site/${c}.QVL`);
    }

    // The query words as on esacconv find's command line: {error} or {hits: [{song,
    // first, last}]}, a song index of the site and its first match's notes, 1-based.
    find(words) {
      const out = this.module.ccall('engine_find', 'string', ['string'], [[...words, '--', ...this.files].join('\n')]);
      const lines = out.split('\n').filter((l) => l);
      if (lines[0] !== 'ok') return { error: lines[0].replace(/^error\t/, '') };
      return {
        hits: lines.slice(1).map((l) => {
          const [c, n, first, last] = l.split('\t').map(Number);
          return { song: this.first[c] + n - 1, first, last };
        }),
      };
    }
  }
  window.SearchEngine = SearchEngine;
})();
