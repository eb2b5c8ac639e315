// How soon the pages of a web edition are usable in headless Chromium, from file://: the
// index until a filter's first result is shown, a song page until its score is drawn.
//   node pages.mjs SITE FOLDER
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { Browser } from '../../tests/web/chromium.mjs';

const [site, folder] = process.argv.slice(2);
const url = (p) => pathToFileURL(path.join(site, p)).href;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const browser = await Browser.launch();
try {
  const page = await browser.newPage(1200, 900);
  const index = [];
  for (let i = 0; i < 5; i++) {
    await page.goto('about:blank');
    const start = Date.now();
    await page.send('Page.navigate', { url: url('index.html') });
    await page.until('document.body && document.body.dataset.shown', 30000);
    await page.eval(`(() => { const f = document.getElementById('filter'); f.value = 'lied 12'; f.dispatchEvent(new Event('input')); })()`);
    await page.until(`document.body.dataset.shown !== String(SITE.songs.length)`, 30000);
    index.push(Date.now() - start);
    if (i === 0) {
      const ready = Date.now();
      await page.until('document.body.dataset.engine === "ready"', 30000).catch(() => {});
      console.log(`index: melodic search ready ${Date.now() - ready} ms after the first filter result`);
    }
  }
  console.log(`index of ${await page.eval('SITE.songs.length')} songs, first filter result: median ${median(index)} ms (${index.join(', ')})`);
  // A song page from a blank tab, and as a user opens it: from the index.
  for (const from of ['about:blank', url('index.html')]) {
    const score = [];
    for (const n of [1, 100, 2000, 4000, 7999, 3, 555]) {
      await page.goto(from);
      const start = Date.now();
      await page.send('Page.navigate', { url: url(`${folder}/${n}.html`) });
      await page.until('document.body && document.body.dataset.score === "ready"', 30000);
      score.push(Date.now() - start);
    }
    console.log(`song page from ${from === 'about:blank' ? 'a blank tab' : 'the index'}, score shown: median ${median(score)} ms (${score.join(', ')})`);
  }
  if (page.errors.length) console.log(`errors: ${page.errors.join('; ')}`);
} finally {
  await browser.close();
}
