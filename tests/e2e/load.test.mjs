// Load through the page's bridge: 10,000 calls issued at once (Promise.all in the page) while a
// note is being saved as the learner types. Every call is answered once, with its own answer,
// the note keeps its last saved text, and the memory of the program's process tree (the program
// and its WebKit processes, resident set) settles back to within 10 % of its level before.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { binary, startApp } from './harness.mjs';

const CALLS = 10_000;
const WORDS = 100;
const here = path.dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Issues CALLS lookups of the words at once while the note is saved over and over; answers what
// each call got back (its index in `answers`), how often each settled and the typing's outcome.
const BURST = `
  const [noteId, ids, calls, round, done] = arguments;
  const bridge = window.__TESSAVOL__;
  let typing = true;
  const saved = [];
  const typist = (async () => {
    for (let rev = 1; typing; rev++) {
      const text = 'round ' + round + ' revision ' + rev;
      await bridge.invoke('notes_save', { id: noteId, patch: { contentHtml: '<p>' + text + '</p>', contentText: text } });
      saved.push(text);
    }
  })();
  const settled = new Array(calls).fill(0);
  const wrong = [];
  const burst = Array.from({ length: calls }, (_, i) =>
    bridge.invoke('vocabulary_get', { id: ids[i % ids.length] }).then(
      (item) => {
        settled[i] += 1;
        if (item?.id !== ids[i % ids.length]) wrong.push({ i, got: item?.id ?? null });
      },
      (error) => {
        settled[i] += 1;
        wrong.push({ i, error: JSON.stringify(error) });
      },
    ),
  );
  Promise.all(burst)
    .then(async () => {
      typing = false;
      await typist;
      // Anything answered twice would show up by now.
      await new Promise((resolve) => setTimeout(resolve, 200));
      const counts = {};
      for (const n of settled) counts[n] = (counts[n] ?? 0) + 1;
      done({ counts, wrong: wrong.slice(0, 10), wrongCount: wrong.length, saves: saved.length, last: saved.at(-1) });
    })
    .catch((error) => done({ error: String(error) }));`;

async function treeRss(app) {
  const { stdout } = await promisify(execFile)('python3', [
    path.join(here, '../../bench/proctree.py'),
    String(app.driver.pid),
    path.basename(binary),
  ]);
  return JSON.parse(stdout);
}

// The tree's memory once the page's collector and the allocators have settled: short-lived
// garbage makes the page collect, then a pause; the lowest of a few readings counts, since a
// collection may land between two of them.
async function settled(app) {
  let lowest;
  for (let reading = 0; reading < 4; reading++) {
    await app.execute('let junk = []; for (let i = 0; i < 200; i++) junk.push(new Array(10000).fill(i)); junk = null; return true;');
    await sleep(1500);
    const memory = await treeRss(app);
    if (!lowest || memory.rss_kb < lowest.rss_kb) lowest = memory;
  }
  return lowest;
}

test('10,000 concurrent calls are each answered once, and memory settles back', async () => {
  const app = await startApp();
  try {
    await app.command('POST', '/timeouts', { script: 600_000 });
    const note = await app.invoke('notes_create', { input: { title: 'Typed under load' } });
    assert.ok(note.ok, JSON.stringify(note.err));
    const ids = [];
    for (let i = 0; i < WORDS; i++) {
      const word = await app.invoke('vocabulary_save', { input: { word: `loadword${i}` } });
      assert.ok(word.ok, JSON.stringify(word.err));
      ids.push(word.ok.id);
    }

    // The first burst warms the page, the bridge and the pools up to their working size.
    const warm = await app.executeAsync(BURST, note.ok.id, ids, CALLS, 0);
    assert.deepEqual(warm.counts, { 1: CALLS }, JSON.stringify(warm));
    const before = await settled(app);

    for (const round of [1, 2]) {
      const outcome = await app.executeAsync(BURST, note.ok.id, ids, CALLS, round);
      assert.equal(outcome.error, undefined);
      assert.deepEqual(outcome.counts, { 1: CALLS }, 'every call settles exactly once');
      assert.equal(outcome.wrongCount, 0, `answers that are not their call's: ${JSON.stringify(outcome.wrong)}`);
      assert.ok(outcome.saves > 0, 'the note was saved during the burst');
      const stored = await app.invoke('notes_get', { id: note.ok.id });
      assert.equal(stored.ok.contentText, outcome.last, 'the note holds its last saved text');
    }

    const after = await settled(app);
    const growth = (after.rss_kb - before.rss_kb) / before.rss_kb;
    console.log(
      `process tree RSS before ${before.rss_kb} kB, after ${after.rss_kb} kB (${(growth * 100).toFixed(1)} %); ` +
        `USS before ${before.uss_kb} kB, after ${after.uss_kb} kB`,
    );
    assert.ok(growth <= 0.1, `the process tree grew by ${(growth * 100).toFixed(1)} %`);
  } finally {
    await app.stop();
  }
});
