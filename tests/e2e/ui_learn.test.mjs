// The learning screens in the real window: the interface in Uzbek and in the light theme, the PDF
// reader's selectable text over its glyphs, looking words up (from a note, from the reader and by
// suggestion), translating a selection, and a review session. Online services are small fake
// servers on 127.0.0.1 started here. The look-up and review parts run once the program has those
// commands; until then they are skipped with the reason.

import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createServer as createTlsServer } from 'node:https';
import { promisify } from 'node:util';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerFileDialog, clickCss, clickText, goTo, pdfWithLines, textOf, typeInto, waitForElement, waitForInterface,
  waitForNotice, settledScreenshot,
} from './workspace.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One fake online service: answer(url) gives { status, body } or a promise of it.
function fakeServer(answer) {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    server.requests.push(url);
    const { status = 200, body } = await answer(url);
    response.writeHead(status, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify(body));
  });
  server.requests = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const baseOf = (server) => `http://127.0.0.1:${server.address().port}`;

const ENTRIES = {
  kettle: {
    word: 'kettle',
    phonetic: '/ˈkɛt(ə)l/',
    phonetics: [{ text: '/ˈkɛt(ə)l/', audio: 'https://audio.invalid/kettle-uk.mp3' }],
    meanings: [{
      partOfSpeech: 'noun',
      definitions: [{ definition: 'A container used for boiling water.', example: 'She filled the kettle.' }],
      synonyms: ['teakettle'],
      antonyms: [],
    }],
    license: { name: 'CC BY-SA 3.0' },
    sourceUrls: ['https://en.wiktionary.org/wiki/kettle'],
  },
  river: {
    word: 'river',
    phonetics: [{ text: '/ˈrɪvə/' }],
    meanings: [{ partOfSpeech: 'noun', definitions: [{ definition: 'A large natural stream of water.' }], synonyms: ['stream'], antonyms: [] }],
  },
  // Two verb senses in the offline dictionary (yugurmoq, boshqarmoq); the definition and example
  // are of the first.
  run: {
    word: 'run',
    phonetics: [{ text: '/rʌn/' }],
    meanings: [{
      partOfSpeech: 'verb',
      definitions: [{ definition: 'To move quickly on foot.', example: 'She runs five kilometres every morning.' }],
      synonyms: [],
      antonyms: [],
    }],
  },
  heron: {
    word: 'heron',
    phonetics: [{ text: '/ˈhɛɹən/' }],
    meanings: [{ partOfSpeech: 'noun', definitions: [{ definition: 'A long-legged wading bird.' }], synonyms: [], antonyms: [] }],
  },
};
const UZBEK = { kettle: 'choynak', heron: 'qarqara' };

let app;
let files;
let dictionaryServer;
let googleServer;
let myMemoryServer;
let reviewServer;
// How long the fake dictionary waits before it answers, so an offline answer can be seen first.
let dictionaryDelay = 0;

before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-learn-'));
  dictionaryServer = await fakeServer(async (url) => {
    await sleep(dictionaryDelay);
    const word = decodeURIComponent(url.pathname.split('/').pop());
    return ENTRIES[word] ? { body: [ENTRIES[word]] } : { status: 404, body: { title: 'No Definitions Found' } };
  });
  googleServer = await fakeServer((url) => {
    const text = url.searchParams.get('q') ?? '';
    return { body: [[[UZBEK[text.toLowerCase()] ?? `${text} (uz)`, text, null, null, 10]], null, 'en'] };
  });
  myMemoryServer = await fakeServer((url) => {
    const text = url.searchParams.get('q') ?? '';
    return { body: { responseStatus: 200, responseData: { translatedText: `UZ: ${text}`, match: 0.85 } } };
  });
  // The answer-review endpoint must be HTTPS: a certificate made for 127.0.0.1 here, which the
  // e2e program trusts through TESSAVOL_E2E_CA_FILE.
  const key = path.join(files, 'review.key');
  const cert = path.join(files, 'review.crt');
  await promisify(execFile)('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
  ]);
  reviewServer = createTlsServer({ key: await readFile(key), cert: await readFile(cert) }, (request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      reviewServer.requests.push(JSON.parse(body));
      const verdict = { evaluation: 'correct', feedback: 'Natural and correct.', correctAnswer: null };
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ choices: [{ message: { role: 'assistant', content: JSON.stringify(verdict) } }] }));
    });
  });
  reviewServer.requests = [];
  await new Promise((resolve) => reviewServer.listen(0, '127.0.0.1', resolve));
  app = await startApp({
    env: {
      TESSAVOL_E2E_CA_FILE: cert,
      TESSAVOL_REVIEW_AI_ENDPOINT: `https://127.0.0.1:${reviewServer.address().port}/v1/chat/completions`,
      TESSAVOL_REVIEW_AI_MODEL: 'review-test-model',
      TESSAVOL_REVIEW_AI_TOKEN: 'review-test-token',
      TESSAVOL_E2E_FREE_DICTIONARY_URL: baseOf(dictionaryServer),
      TESSAVOL_E2E_WIKTIONARY_URL: baseOf(dictionaryServer),
      TESSAVOL_E2E_GOOGLE_TRANSLATE_URL: baseOf(googleServer),
      TESSAVOL_E2E_MY_MEMORY_URL: baseOf(myMemoryServer),
    },
  });
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  for (const server of [dictionaryServer, googleServer, myMemoryServer, reviewServer]) server?.close();
  await rm(files, { recursive: true, force: true });
});

// Whether the program has a command: an unknown one is refused with "Command … not found".
async function hasCommand(name, args = {}) {
  const answer = await app.invoke(name, args);
  return !(typeof answer.err === 'string' && /^Command \S+ not found/.test(answer.err));
}

async function chooseSetting(label, value) {
  await waitForElement(app, `select[aria-label="${label}"]`);
  await app.execute(
    `const select = document.querySelector('select[aria-label="' + arguments[0] + '"]');
     select.value = arguments[1];
     select.dispatchEvent(new Event('change', { bubbles: true }));`,
    label,
    value,
  );
}

// Selects the first occurrence of word inside the first element matching css and tells the page
// the way a mouse would: a release, or a double-click.
function selectWord(css, word, { doubleClick = false } = {}) {
  return app.execute(
    `const root = document.querySelector(arguments[0]);
     const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
     let node;
     while ((node = walker.nextNode()) && !node.data.includes(arguments[1]));
     const at = node.data.indexOf(arguments[1]);
     const range = document.createRange();
     range.setStart(node, at);
     range.setEnd(node, at + arguments[1].length);
     getSelection().removeAllRanges();
     getSelection().addRange(range);
     const target = node.parentElement;
     if (arguments[2]) target.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, detail: 2 }));
     else target.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, detail: 1 }));`,
    css,
    word,
    doubleClick,
  );
}

// Types into the dictionary panel's search field, emptied first: the open panel keeps what an
// earlier look-up left in it.
async function lookUpInPanel(keys) {
  await waitForElement(app, '.dictionary__search input');
  const field = await app.find('.dictionary__search input');
  await app.type(field, '\uE009a\uE000\uE003'); // Ctrl+A, Backspace
  await waitFor(() => app.execute("return document.querySelector('.dictionary__search input').value === ''"), {
    message: 'the emptied search field',
  });
  await app.type(field, keys);
}

describe('the interface language and theme', () => {
  test('Uzbek and the light theme apply at once, and the system theme follows the desktop', async () => {
    await goTo(app, 'Settings');
    await chooseSetting('Interface language', 'uz');
    await waitForElement(app, '.sidebar__item[title="Sozlamalar"]', 'the Uzbek navigation');
    assert.equal(await app.execute('return document.documentElement.lang'), 'uz');
    assert.equal(await textOf(app, '.settings h1'), 'Sozlamalar');
    assert.equal((await app.invoke('settings_get')).ok.uiLanguage, 'uz');

    await chooseSetting('Mavzu', 'light');
    await waitFor(() => app.execute('return document.documentElement.dataset.theme === "light"'), { message: 'the light theme' });
    await settledScreenshot(app, 'ui-learn-settings-uz-light');

    await chooseSetting('Mavzu', 'system');
    const expected = await app.execute("return matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'");
    await waitFor(async () => (await app.execute('return document.documentElement.dataset.theme')) === expected, { message: 'the system theme' });

    await goTo(app, 'Bugun');
    await waitForElement(app, '.dashboard .figures');
    assert.match(await textOf(app, '.dashboard h1'), /^Xayrli (tong|kun|kech)$/);
    await settledScreenshot(app, 'ui-learn-dashboard-uz');
    await goTo(app, 'Takrorlash');
    await waitForElement(app, '.review__setup');
    await settledScreenshot(app, 'ui-learn-review-uz');

    await goTo(app, 'Sozlamalar');
    await chooseSetting('Interfeys tili', 'en');
    await waitForElement(app, '.sidebar__item[title="Settings"]', 'the English navigation');
    await chooseSetting('Theme', 'dark');
    await waitFor(() => app.execute('return document.documentElement.dataset.theme === "dark"'), { message: 'the dark theme' });
  });
});

describe('the PDF reader', () => {
  test('a selection covers the glyphs it selects', async () => {
    const file = path.join(files, 'birds.pdf');
    await writeFile(file, pdfWithLines(['The lake was quiet at noon.', 'A kingfisher dived into the cold water.', 'It came up with a fish.']));
    await goTo(app, 'Reading');
    await clickText(app, '.reading__bar .button', 'Open a file');
    await answerFileDialog(app, 'Open a file to read', file);
    await waitFor(
      () => app.execute("return [...document.querySelectorAll('.textLayer span')].some((s) => s.textContent.includes('kingfisher'))"),
      { message: 'the text layer' },
    );
    await sleep(500);
    // Each word of the second line: where its selection lies and where its ink is on the canvas.
    const words = await app.execute(`
      const page = document.querySelector('.pdf__page');
      const box = page.getBoundingClientRect();
      const span = [...document.querySelectorAll('.textLayer span')].find((s) => s.textContent.includes('kingfisher'));
      const text = span.firstChild;
      const selected = [...text.data.matchAll(/\\S+/g)].map((m) => {
        const range = document.createRange();
        range.setStart(text, m.index);
        range.setEnd(text, m.index + m[0].length);
        const r = range.getBoundingClientRect();
        return { word: m[0], left: r.left - box.left, right: r.right - box.left };
      });
      const canvas = page.querySelector('canvas');
      const ratio = canvas.width / box.width;
      const band = span.getBoundingClientRect();
      const top = Math.round((band.top - box.top) * ratio), bottom = Math.round((band.bottom - box.top) * ratio);
      const pixels = canvas.getContext('2d').getImageData(0, top, canvas.width, bottom - top).data;
      const inked = (x) => { for (let y = 0; y < bottom - top; y++) if (pixels[(y * canvas.width + x) * 4] < 128) return true; return false; };
      const ink = [];
      let start = -1, gap = 0;
      for (let x = 0; x <= canvas.width; x++) {
        if (x < canvas.width && inked(x)) { if (start < 0) start = x; gap = 0; continue; }
        if (start >= 0 && ++gap >= 4 * ratio) { ink.push({ left: start / ratio, right: (x - gap + 1) / ratio }); start = -1; gap = 0; }
      }
      return { selected, ink };`);
    assert.equal(words.ink.length, words.selected.length, JSON.stringify(words));
    words.selected.forEach((s, i) => {
      const centre = (s.left + s.right) / 2;
      const inkCentre = (words.ink[i].left + words.ink[i].right) / 2;
      assert.ok(Math.abs(centre - inkCentre) < 2, `${s.word}: selection centre ${centre}, ink centre ${inkCentre}`);
    });
    await selectWord('.textLayer', 'kingfisher');
    await waitForElement(app, '.save-word');
    await settledScreenshot(app, 'ui-learn-pdf-selection');
    await app.execute("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))");
  });
});

describe('looking words up and translating', () => {
  let ready = false;
  before(async () => {
    ready = (await hasCommand('dictionary_lookup', { word: '' })) && (await hasCommand('translation_translate', { text: '' }));
  });

  test('a double-clicked word of a note opens with its Uzbek sense and is saved to the notebook', async (t) => {
    if (!ready) return t.skip('the program has no dictionary_lookup or translation_translate yet');
    await app.invoke('settings_update', { patch: { lookupOnDoubleClick: true } });
    const { ok: note } = await app.invoke('notes_create', {
      input: { title: 'Tea', contentHtml: '<p>The kettle is boiling. We drink tea.</p>', contentText: 'The kettle is boiling. We drink tea.' },
    });
    await app.execute('location.reload()');
    await waitForInterface(app);
    await goTo(app, 'Notes');
    await clickText(app, '.note-card', 'Tea');
    await waitFor(async () => (await textOf(app, '.editor .prose'))?.includes('kettle'), { message: 'the note' });
    await selectWord('.editor .prose', 'kettle', { doubleClick: true });
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'kettle', { message: 'the entry' });
    await waitFor(async () => (await textOf(app, '.entry__uzbek'))?.includes('choynak'), { message: 'the Uzbek sense' });
    assert.equal(await textOf(app, '.entry__context'), 'Sentence: The kettle is boiling.');
    const searchField = "return document.querySelector('.dictionary__search input').value";
    assert.equal(await app.execute(searchField), 'kettle', 'the search field names the word looked up');
    await settledScreenshot(app, 'ui-learn-dictionary-note');
    await clickCss(app, '.entry__save');
    await waitForNotice(app, 'Saved “kettle” to your vocabulary');
    const { ok: saved } = await app.invoke('vocabulary_find_by_word', { word: 'kettle' });
    assert.equal(saved.translation, 'choynak');
    assert.equal(saved.contextSentence, 'The kettle is boiling.');
    await goTo(app, 'Vocabulary');
    await waitForElement(app, '.vocab .word-row[data-word="kettle"]', 'the word in the notebook');
    assert.match(await textOf(app, '.vocab .word-row[data-word="kettle"]'), /choynak/);
    assert.ok(note.id);
  });

  test('a selection of a note is translated into the chosen language', async (t) => {
    if (!ready) return t.skip('the program has no dictionary_lookup or translation_translate yet');
    await goTo(app, 'Notes');
    await clickText(app, '.note-card', 'Tea');
    // Opening a note first settles the one left; the selection is made in the note once it shows.
    await waitFor(async () => (await textOf(app, '.editor .prose'))?.includes('We drink tea'), { message: 'the note' });
    await selectWord('.editor .prose', 'We drink tea');
    await clickText(app, '.selection-bubble .button', 'Translate');
    await waitFor(async () => (await textOf(app, '.translation__text')) === 'UZ: We drink tea', { message: 'the translation' });
    await settledScreenshot(app, 'ui-learn-translation');
    await app.execute("document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))");
  });

  test('an offline answer is refreshed when the background look-up finds the word online', async (t) => {
    if (!ready) return t.skip('the program has no dictionary_lookup or translation_translate yet');
    dictionaryDelay = 1500;
    try {
      const { ok: offline } = await app.invoke('dictionary_lookup', { word: 'river', forceRefresh: false });
      if (offline?.provider !== 'offline') return t.skip('the offline dictionary does not know "river" in this build');
      // The background look-up this started has finished and filled the cache; empty it again.
      await sleep(2500);
      await app.invoke('settings_clear_cache');
      await clickCss(app, '.sidebar__item[title="Dictionary"]');
      await lookUpInPanel('river\uE007'); // Enter
      await waitForElement(app, '.entry__source .badge--warn', 'the offline mark');
      await waitFor(async () => !(await app.execute("return !!document.querySelector('.entry__source .badge--warn')")), {
        message: 'the refreshed entry',
      });
      assert.match(await textOf(app, '.entry__credit'), /Free Dictionary API/);
      // Read back from the cache after the refresh fetched it, it is no answer of an earlier look-up;
      // looked up again, it is.
      assert.doesNotMatch(await textOf(app, '.entry__source'), /Saved answer/);
      assert.match(await textOf(app, '.entry__source'), /Fetched/);
      await lookUpInPanel('river\uE007'); // Enter
      await waitFor(async () => (await textOf(app, '.entry__source'))?.includes('Saved answer'), { message: 'the saved answer' });
    } finally {
      dictionaryDelay = 0;
    }
  });

  test('a word saved from its second verb sense keeps that sense alone', async (t) => {
    if (!ready) return t.skip('the program has no dictionary_lookup or translation_translate yet');
    if (!(await app.execute("return !!document.querySelector('.dictionary')"))) await clickCss(app, '.sidebar__item[title="Dictionary"]');
    await lookUpInPanel('run\uE007'); // Enter
    // The online answer, with the English definition of the first verb sense.
    await waitFor(async () => (await textOf(app, '.dictionary .entry'))?.includes('To move quickly on foot.'), { message: 'the online entry' });
    await clickCss(app, '.uz-sense__save[aria-label="Save with “boshqarmoq”"]');
    await waitForNotice(app, 'Saved “run” to your vocabulary');
    const { ok: saved } = await app.invoke('vocabulary_find_by_word', { word: 'run' });
    assert.deepEqual(
      [saved.translation, saved.partOfSpeech, saved.definition ?? null, saved.example ?? null],
      ['boshqarmoq', 'verb', null, null],
    );
  });

  test('a word from the reader is looked up', async (t) => {
    if (!ready) return t.skip('the program has no dictionary_lookup or translation_translate yet');
    const file = path.join(files, 'river.txt');
    await writeFile(file, '# The River\n\nA heron stood motionless in the reeds.\n');
    await goTo(app, 'Reading');
    await clickText(app, '.reading__bar .button', 'Open a file');
    await answerFileDialog(app, 'Open a file to read', file);
    await waitFor(async () => (await textOf(app, '.reading__text'))?.includes('heron'), { message: 'the text' });
    await selectWord('.reading__text p', 'heron');
    await clickCss(app, '.save-word button[aria-label="Look up"]');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'heron', { message: 'the entry from the reader' });
    assert.equal(await textOf(app, '.entry__context'), 'Sentence: A heron stood motionless in the reeds.');
    await settledScreenshot(app, 'ui-learn-dictionary-reader');
  });

  test('a suggestion is chosen with the keyboard', async (t) => {
    if (!(await hasCommand('dictionary_suggest', { prefix: 'a' }))) return t.skip('the program has no dictionary_suggest yet');
    const { ok: offered } = await app.invoke('dictionary_suggest', { prefix: 'her', limit: 12 });
    if (!offered?.length) return t.skip('the offline dictionary of this build has no word starting with "her"');
    await clickCss(app, '.sidebar__item[title="Dictionary"]');
    await lookUpInPanel('her');
    await waitForElement(app, '.suggestions .suggestion', 'the suggestions');
    assert.equal(await textOf(app, '.suggestions .suggestion .suggestion__word'), offered[0].word);
    await app.type(await app.find('.dictionary__search input'), '\uE015\uE015'); // ArrowDown twice
    const chosen = offered[Math.min(1, offered.length - 1)].word;
    assert.equal(await textOf(app, '.suggestion[aria-selected="true"] .suggestion__word'), chosen);
    await settledScreenshot(app, 'ui-learn-suggestions');
    await app.type(await app.find('.dictionary__search input'), '\uE007'); // Enter
    await waitFor(() => app.execute("return !document.querySelector('.suggestions')"), { message: 'the list closed' });
    assert.equal(await app.execute("return document.querySelector('.dictionary__search input').value"), chosen);
    if (ready) await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === chosen, { message: `the entry for ${chosen}` });
    await clickCss(app, '.dictionary__head .icon-button');
  });
});

describe('review', () => {
  test('a scheduled session: recognition, a wrong answer retried three places later, and an AI-graded card', async (t) => {
    if (!(await hasCommand('review_session')) || !(await hasCommand('review_submit'))) {
      return t.skip('the program has no review_session or review_submit yet');
    }
    // The session is about these words alone: the look-up tests above saved words of their own.
    const { ok: earlier } = await app.invoke('vocabulary_list', { filter: null });
    await app.invoke('vocabulary_delete_many', { ids: earlier.map((item) => item.id) });
    assert.equal((await app.invoke('review_due_count')).ok, 0);
    const words = [['apple', 'olma'], ['river', 'daryo'], ['window', 'deraza'], ['bread', 'non'], ['mountain', 'togʻ']];
    for (const [word, translation] of words) await app.invoke('vocabulary_save', { input: { word, translation } });
    // A word without a meaning can only be practised in a sentence, which the AI review grades.
    await app.invoke('vocabulary_save', { input: { word: 'meadow' } });
    const meaning = Object.fromEntries(words);
    await goTo(app, 'Today');
    await goTo(app, 'Review');
    await waitFor(async () => (await textOf(app, '.sidebar__badge')) === '6', { message: 'the due count in the navigation' });
    await clickCss(app, '.review__start');
    await waitForElement(app, '.review-card');
    await settledScreenshot(app, 'ui-learn-review-card');
    const seen = [];
    let wrongAt = -1;
    for (let step = 0; step < 12; step++) {
      const card = await app.execute(`
        const c = document.querySelector('.review-card');
        if (!c) return null;
        return { type: c.dataset.type, prompt: c.querySelector('.review-card__prompt').innerText,
                 progress: c.querySelector('.review-card__top .muted').innerText,
                 guided: !!c.querySelector('.review-card__top .badge'),
                 choices: [...c.querySelectorAll('.choice')].map((b) => b.innerText.replace(/^\\d\\s*/, '')) };`);
      if (!card) break;
      seen.push(card);
      const word = [...Object.keys(meaning), 'meadow'].find((w) => card.prompt.includes(`“${w}”`));
      if (card.type === 'recognition') {
        const wrong = wrongAt < 0;
        if (wrong) wrongAt = step;
        const pick = card.choices.findIndex((c) => (c === meaning[word]) !== wrong);
        await app.execute("document.querySelectorAll('.review-card .choice')[arguments[0]].click()", pick);
      } else {
        const answer = card.type === 'activeRecall' ? meaning[word] : card.type === 'fillBlank' ? word : `We walked across the ${word} at dawn.`;
        await typeInto(app, '.review-card__field', answer);
        await clickCss(app, '.review-card__answer button[type="submit"]');
      }
      await waitForElement(app, '.feedback', 'the feedback');
      if (step === wrongAt) {
        assert.match(await textOf(app, '.feedback'), /comes back in a moment/);
        await settledScreenshot(app, 'ui-learn-review-feedback');
      }
      await clickCss(app, '.feedback .button--primary');
      await waitFor(async () => (await app.execute(
        "const m = document.querySelector('.review-card__top .muted'); return m ? m.innerText : 'done'")) !== card.progress,
      { message: 'the next card' });
    }
    const types = seen.map((c) => c.type);
    assert.ok(types.includes('recognition'), JSON.stringify(types));
    assert.ok(wrongAt >= 0, 'a recognition card was answered wrongly');
    const retry = seen.findIndex((c) => c.guided);
    assert.equal(seen[retry].type, 'activeRecall');
    assert.equal(retry, Math.min(wrongAt + 3, seen.length - 1), 'the retry comes three places after the wrong answer');
    assert.ok(types.includes('sentenceProduction'), 'the word without a meaning was practised in a sentence');
    assert.equal(reviewServer.requests.length, 1, 'one answer went to the AI review');
    await waitForElement(app, '.review__summary');
    await settledScreenshot(app, 'ui-learn-review-summary');
  });
});

