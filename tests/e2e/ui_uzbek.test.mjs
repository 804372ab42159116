// The interface in Uzbek in the real window: a failed look-up while the online services are out
// of reach reads in Uzbek, the built-in tags, parts of speech and the offline dictionary's credit
// are named in Uzbek, no main screen shows the English texts a learner used to meet there, and
// each main screen is drawn at the smallest usual window (900×650) and at the first size
// (1280×840) for screenshots. The online services point at a closed port on 127.0.0.1.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickCss, goTo, servicesOutOfReach, textOf, waitForElement, waitForInterface, settledScreenshot } from './workspace.mjs';

// English texts the native side or an untranslated corner used to put before an Uzbek learner.
const ENGLISH = [
  'No internet connection',
  'Service is temporarily unavailable',
  'could not be found',
  'Something went wrong',
  'Difficult',
  'Important',
  'Learned',
  'countable',
  'Add meaning',
  'Tessavol offline dictionary',
  'Eslatma',
];

// The main screens: the button that opens each (the sidebar's, by its Uzbek title, or the title
// bar's account button) and what shows that it is drawn.
const sidebarItem = (title) => ({ button: `.sidebar__item[title="${title}"]`, ready: `.sidebar__item--active[title="${title}"]` });
const SCREENS = [
  { name: 'dashboard', ...sidebarItem('Bugun') },
  { name: 'notes', ...sidebarItem('Yozuvlar') },
  { name: 'reading', ...sidebarItem('Oʻqish') },
  { name: 'vocabulary', ...sidebarItem('Lugʻat daftari') },
  { name: 'review', ...sidebarItem('Takrorlash') },
  { name: 'speaking', ...sidebarItem('Gapirish') },
  { name: 'backup', ...sidebarItem('Zaxira') },
  { name: 'settings', ...sidebarItem('Sozlamalar') },
  { name: 'account', button: '.titlebar__account', ready: '.account' },
];
const SIZES = [
  { width: 900, height: 650 },
  { width: 1280, height: 840 },
];

const OFFLINE_UZ = 'Internetga ulanib boʻlmadi. Aloqani tekshirib, qaytadan urinib koʻring.';

let app;

before(async () => {
  app = await startApp({ env: await servicesOutOfReach() });
  await waitForInterface(app);
  for (const input of [
    { word: 'kettle', translation: 'choynak', partOfSpeech: 'noun', status: 'difficult', tags: ['Important', 'IELTS'] },
    { word: 'meticulous', translation: 'puxta', partOfSpeech: 'adjective', status: 'learning' },
    { word: 'wander', translation: 'kezmoq', partOfSpeech: 'verb', status: 'learned' },
    { word: 'breeze', translation: 'shabada', partOfSpeech: 'noun', status: 'new' },
  ]) {
    const saved = await app.invoke('vocabulary_save', { input });
    assert.ok(saved.ok, `saving ${input.word}: ${JSON.stringify(saved.err)}`);
  }
  await app.invoke('notes_create', { input: { title: 'London trip', contentHtml: '<p>We walked by the river.</p>', contentText: 'We walked by the river.' } });
  // The interface language is chosen the way a learner does: the option of the settings' list.
  await goTo(app, 'Settings');
  await clickCss(app, 'select[aria-label="Interface language"] option[value="uz"]');
  await waitForElement(app, '.sidebar__item[title="Sozlamalar"]', 'the Uzbek navigation');
});
after(async () => {
  await app?.stop();
});

const bodyText = () => app.execute('return document.body.innerText');

function assertNoEnglish(text, where) {
  for (const phrase of ENGLISH) assert.ok(!text.includes(phrase), `${where} shows "${phrase}":\n${text}`);
}

async function resize({ width, height }) {
  await app.invoke('plugin:window|set_size', { width, height });
  await waitFor(async () => {
    const rect = await app.windowRect();
    return rect.width === width && rect.height === height;
  }, { message: `a ${width}×${height} window` });
}

// The texts that were cut off or drawn over another element in Uzbek, each described as a fault
// when it happens again: a status pill reaching the favourite star, a label cut short.
function layoutFaults() {
  return app.execute(`
    const faults = [];
    for (const row of document.querySelectorAll('.word-row')) {
      const pill = row.querySelector('.status-pill')?.getBoundingClientRect();
      const star = row.querySelector('.icon-button--star')?.getBoundingClientRect();
      if (pill && star && pill.right > star.left) faults.push('the status pill of ' + row.dataset.word + ' reaches its star');
    }
    const cut = '.studio__rail-head h2, .word-editor__facts, .status-pill, .sidebar__label, .note-list__filters button, .segmented__option';
    for (const element of document.querySelectorAll(cut)) {
      if (element.offsetParent && element.scrollWidth > element.clientWidth + 1) faults.push('"' + element.innerText + '" is cut off');
    }
    return faults;`);
}

// Looks a word up by typing it into the dictionary panel's field and pressing Enter.
async function lookUp(word) {
  await waitForElement(app, '.dictionary__search input');
  const field = await app.find('.dictionary__search input');
  await app.type(field, '\uE009a\uE000\uE003'); // Ctrl+A, Backspace
  await app.type(field, `${word}\uE007`);
}

describe('the interface in Uzbek', () => {
  test('a look-up with the online services out of reach fails in Uzbek', async () => {
    await clickCss(app, '.sidebar__item[title="Lugʻat"]');
    await lookUp('zzyzxian');
    const failure = await waitFor(() => textOf(app, '.dictionary__failure'), { message: 'the failed look-up' });
    assert.ok(failure.startsWith(OFFLINE_UZ), failure);
    assertNoEnglish(await bodyText(), 'the failed look-up');
  });

  test('an offline answer names its parts of speech, countability and source in Uzbek', async () => {
    await lookUp('water');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'water', { message: 'the entry for water' });
    const entry = await textOf(app, '.dictionary .entry');
    for (const uzbek of ['ot', 'feʼl', 'sanalmaydigan', 'Tessavol oflayn lugʻati']) assert.ok(entry.includes(uzbek), `"${uzbek}" in:\n${entry}`);
    assertNoEnglish(await bodyText(), 'the offline entry');
    for (const size of SIZES) {
      await resize(size);
      await settledScreenshot(app, `ui-uzbek-dictionary-${size.width}x${size.height}`);
    }
    await clickCss(app, '.dictionary__head .icon-button');
  });

  test('the built-in tags and the word editor read in Uzbek', async () => {
    await goTo(app, 'Lugʻat daftari');
    const tags = await waitFor(() => textOf(app, '.library__tags'), { message: 'the tag list' });
    for (const name of ['Yangi', 'Qiyin', 'Muhim', 'Oʻrganilgan', 'IELTS']) assert.ok(tags.includes(name), `"${name}" in:\n${tags}`);
    await clickCss(app, '.word-row[data-word="kettle"]');
    await waitForElement(app, '.word-editor');
    const editor = await textOf(app, '.word-editor');
    for (const uzbek of ['Muhim', 'Maʼno qoʻshish']) assert.ok(editor.includes(uzbek), `"${uzbek}" in:\n${editor}`);
    assertNoEnglish(await bodyText(), 'the word editor');
    for (const size of SIZES) {
      await resize(size);
      assert.deepEqual(await layoutFaults(), [], `the word editor at ${size.width}×${size.height}`);
      await settledScreenshot(app, `ui-uzbek-word-editor-${size.width}x${size.height}`);
    }
    await clickCss(app, '.word-editor__head .icon-button:last-child');
    await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the closed editor' });
  });

  test('no main screen shows the English texts, at either window size', async () => {
    for (const size of SIZES) {
      await resize(size);
      for (const { name, button, ready } of SCREENS) {
        await clickCss(app, button);
        await waitForElement(app, ready, `the ${name} screen`);
        if (name === 'notes') {
          await clickCss(app, '.note-card');
          await waitForElement(app, '.note-actions');
        }
        assertNoEnglish(await bodyText(), `the ${name} screen`);
        assert.deepEqual(await layoutFaults(), [], `the ${name} screen at ${size.width}×${size.height}`);
        await settledScreenshot(app, `ui-uzbek-${name}-${size.width}x${size.height}`);
      }
    }
  });
});
