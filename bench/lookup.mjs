// Looking a word up, measured in the page of the real program (tessavol-e2e under Xvfb): the time
// from a double-click on a word of a note to its entry shown in the dictionary panel, answered
// from the cache, beside the dictionary_lookup round trip alone. The dictionary is a fake server
// on 127.0.0.1 that is asked once, to fill the cache. Writes one JSON object to OUT.
//
//   TESSAVOL_E2E_BINARY=build-bench/tessavol-e2e node bench/lookup.mjs OUT
//
// WebKit rounds performance.now() to whole milliseconds, so round trips are timed in batches of
// ten; a double-click is timed one at a time (it takes several frames).

import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';

import { startApp, waitFor } from '../tests/e2e/harness.mjs';
import { clickText, goTo, waitForElement } from '../tests/e2e/workspace.mjs';
import { quantile, sortedSamples } from './samples.mjs';

const WORD = 'kettle';
const ROUND_TRIPS = 2_000;
const BATCH = 10;
const CLICKS = 200;

const ENTRY = [{
  word: WORD,
  phonetics: [{ text: '/ˈkɛt(ə)l/' }],
  meanings: [{ partOfSpeech: 'noun', definitions: [{ definition: 'A container used for boiling water.' }] }],
}];

function summary(samples) {
  const sorted = sortedSamples(samples);
  const mean = sorted.reduce((sum, v) => sum + v, 0) / sorted.length;
  return { samples: sorted.length, mean_ms: mean, p50_ms: quantile(sorted, 0.5), p95_ms: quantile(sorted, 0.95) };
}

const out = process.argv[2];
if (!out) throw new Error('usage: node bench/lookup.mjs OUT');

const server = createServer((request, response) => {
  const found = request.url.endsWith(`/${WORD}`);
  response.writeHead(found ? 200 : 404, { 'Content-Type': 'application/json' });
  response.end(JSON.stringify(found ? ENTRY : { title: 'No Definitions Found' }));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const app = await startApp({ env: { TESSAVOL_E2E_FREE_DICTIONARY_URL: base, TESSAVOL_E2E_WIKTIONARY_URL: base } });
try {
  await waitForElement(app, '.sidebar');
  const first = await app.invoke('dictionary_lookup', { word: WORD, forceRefresh: true });
  if (!('ok' in first)) {
    await writeFile(out, JSON.stringify({ skipped: `dictionary_lookup is not answered: ${JSON.stringify(first.err)}` }));
  } else {
    const roundTrip = await app.executeAsync(
      `const [word, calls, batch, done] = arguments;
       const bridge = window.__TESSAVOL__;
       (async () => {
         const samples = [];
         let start = performance.now();
         for (let i = 1; i <= calls; i++) {
           await bridge.invoke('dictionary_lookup', { word, forceRefresh: false });
           if (i % batch === 0) {
             const now = performance.now();
             samples.push((now - start) / batch);
             start = now;
           }
         }
         return samples;
       })().then(done, (error) => done({ error: String(error) }));`,
      WORD, ROUND_TRIPS, BATCH,
    );

    await app.invoke('settings_update', { patch: { lookupOnDoubleClick: true } });
    const text = `The ${WORD} is boiling on the stove.`;
    await app.invoke('notes_create', { input: { title: 'Bench', contentHtml: `<p>${text}</p>`, contentText: text } });
    await app.execute('location.reload()');
    await waitForElement(app, '.sidebar');
    await goTo(app, 'Notes');
    await clickText(app, '.note-card', 'Bench');
    await waitFor(async () => app.execute("return !!document.querySelector('.editor .prose p')"), { message: 'the note' });
    const clicks = await app.executeAsync(
      `const [word, clicks, done] = arguments;
       const paragraph = document.querySelector('.editor .prose p');
       const node = paragraph.firstChild;
       const at = node.data.indexOf(word);
       const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
       const shown = () => document.querySelector('.dictionary .entry h3')?.textContent === word;
       (async () => {
         const samples = [];
         for (let i = 0; i < clicks; i++) {
           document.querySelector('.dictionary .dictionary__head .icon-button')?.click();
           while (document.querySelector('.dictionary')) await frame();
           const range = document.createRange();
           range.setStart(node, at);
           range.setEnd(node, at + word.length);
           getSelection().removeAllRanges();
           getSelection().addRange(range);
           const start = performance.now();
           paragraph.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, detail: 2 }));
           while (!shown()) await new Promise((resolve) => setTimeout(resolve, 0));
           samples.push(performance.now() - start);
         }
         return samples;
       })().then(done, (error) => done({ error: String(error) }));`,
      WORD, CLICKS,
    );
    await writeFile(out, JSON.stringify({
      lookup_round_trip_cached: summary(roundTrip),
      double_click_to_entry_cached: summary(clicks),
    }, null, 2));
  }
} finally {
  await app.stop();
  server.close();
}
