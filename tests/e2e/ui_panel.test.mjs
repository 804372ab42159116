// The dictionary panel beside the screens in the real window: the note's own actions stay within
// reach, the panel goes over the screen where both don't fit, a word double-clicked in a note is
// saved with its note, and the marks and popovers around it settle and close. Online services are
// a fake on 127.0.0.1 that is always unavailable, so every answer comes from the offline dictionary
// and every background refresh fails.

import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  clickCss, clickText, goTo, setWindowSize, textOf, waitForElement, waitForInterface, settledScreenshot,
} from './workspace.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const TITLE = 'London';
const BODY = 'Turn left at the bank. The river is wide.';

let app;
let unavailable;
let note;

before(async () => {
  unavailable = createServer((request, response) => {
    response.writeHead(503, { 'Content-Type': 'application/json' });
    response.end('{}');
  });
  await new Promise((resolve) => unavailable.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${unavailable.address().port}`;
  app = await startApp({
    env: {
      TESSAVOL_E2E_FREE_DICTIONARY_URL: base,
      TESSAVOL_E2E_WIKTIONARY_URL: base,
      TESSAVOL_E2E_GOOGLE_TRANSLATE_URL: base,
      TESSAVOL_E2E_MY_MEMORY_URL: base,
    },
  });
  await waitForInterface(app);
  await app.invoke('settings_update', { patch: { lookupOnDoubleClick: true, requestTimeoutMs: 2000 } });
  note = (await app.invoke('notes_create', { input: { title: TITLE, contentHtml: `<p>${BODY}</p>`, contentText: BODY } })).ok;
  await app.execute('location.reload()');
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  unavailable?.close();
});

const setSize = (width, height) => setWindowSize(app, width, height);

// Keys to whatever has the focus, as a learner types them.
async function pressKeys(keys) {
  const focused = Object.values(await app.command('GET', '/element/active'))[0];
  await app.type(focused, keys);
}
const ESCAPE = '\uE00C';

// Where the first occurrence of word inside the element matching css is drawn: its left and right
// edges and its middle line.
function placeOf(css, word) {
  return app.execute(
    `const walker = document.createTreeWalker(document.querySelector(arguments[0]), NodeFilter.SHOW_TEXT);
     let node;
     while ((node = walker.nextNode()) && !node.data.includes(arguments[1]));
     const range = document.createRange();
     range.setStart(node, node.data.indexOf(arguments[1]));
     range.setEnd(node, node.data.indexOf(arguments[1]) + arguments[1].length);
     const box = range.getBoundingClientRect();
     return { left: Math.round(box.left), right: Math.round(box.right), y: Math.round(box.top + box.height / 2) };`,
    css,
    word,
  );
}

async function mouse(...actions) {
  await app.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
  await app.command('DELETE', '/actions');
}
const move = (x, y, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x, y, duration });
const down = { type: 'pointerDown', button: 0 };
const up = { type: 'pointerUp', button: 0 };

// A real double-click on the first occurrence of word inside the element matching css.
async function doubleClickWord(css, word) {
  const { left, right, y } = await placeOf(css, word);
  await mouse(move(Math.round((left + right) / 2), y), down, up, down, up);
}

// Selects the first occurrence of word inside the element matching css by dragging over it.
async function dragOverWord(css, word) {
  const { left, right, y } = await placeOf(css, word);
  await mouse(move(left + 1, y), down, move(right - 1, y, 150), up);
}

// The sidebar's items by place, the same in either language.
const NOTES = '.sidebar__group:first-child .sidebar__item:nth-child(2)';
const VOCABULARY = '.sidebar__group:first-child .sidebar__item:nth-child(4)';
const SPEAKING = '.sidebar__group:first-child .sidebar__item:nth-child(6)';

async function openNote() {
  await clickCss(app, NOTES);
  await waitForElement(app, '.note-card');
  if ((await app.execute("return document.querySelector('textarea.editor__title')?.value")) === TITLE) return;
  const card = await app.command('POST', '/element', {
    using: 'xpath', value: `//button[contains(@class, "note-card")][.//span[text() = "${TITLE}"]]`,
  });
  await app.click(Object.values(card)[0]);
  await waitFor(async () => (await textOf(app, '.editor .prose'))?.includes('left'), { message: 'the note' });
}

async function openPanel() {
  if (!(await app.execute("return !!document.querySelector('.dictionary')"))) await clickCss(app, '.sidebar__item[aria-pressed]');
  await waitForElement(app, '.dictionary .dictionary__search input');
}

// Types into the panel's search field, emptied first.
async function typeInPanel(keys) {
  const field = await app.find('.dictionary__search input');
  await app.type(field, '\uE009a\uE000\uE003'); // Ctrl+A, Backspace
  await waitFor(() => app.execute("return document.querySelector('.dictionary__search input').value === ''"), {
    message: 'the emptied search field',
  });
  await app.type(field, keys);
}

const stored = async () => (await app.invoke('notes_get', { id: note.id })).ok;

describe('the dictionary panel', () => {
  test('beside a note every note action stays clickable, and the sidebar highlights only the page', async () => {
    await setSize(1280, 840);
    await openNote();
    await openPanel();
    assert.equal(await app.execute("return getComputedStyle(document.querySelector('.dictionary')).position"), 'static', 'beside, not over');
    assert.deepEqual(
      await app.execute(`return [...document.querySelectorAll('.sidebar__item')].filter((i) => i.matches('.sidebar__item--active'))
        .map((i) => [i.title, i.getAttribute('aria-current')])`),
      [['Notes', 'page']],
    );
    assert.equal(await app.execute("return document.querySelector('.sidebar__item[aria-pressed]').getAttribute('aria-pressed')"), 'true');

    await clickCss(app, '.note-actions [aria-label="Favourite"]');
    await waitFor(async () => (await stored()).isFavorite, { message: 'the favourite' });
    await clickCss(app, '.note-actions [aria-label="Listening note"]');
    await waitFor(async () => (await stored()).isListening, { message: 'the listening note' });
    await waitForElement(app, '.listening');
    await settledScreenshot(app, 'ui-panel-note-listening');
    await clickCss(app, '.note-actions [aria-label="Listening note"]');
    await waitFor(async () => !(await stored()).isListening, { message: 'the listening note off' });

    await clickCss(app, '.note-actions [aria-label="Floating writing window"]');
    await waitFor(async () => (await app.invoke('plugin:window|inner_size')).ok.width === 460, { message: 'the floating window' });
    await clickCss(app, '[aria-label="Leave floating mode"]');
    await waitFor(async () => (await app.invoke('plugin:window|inner_size')).ok.width === 1280, { message: 'the window back' });
    await waitForElement(app, '.note-actions');

    await clickCss(app, '.note-actions [aria-label="More actions"]');
    await waitForElement(app, '.menu__list', 'the menu');
    const items = await app.execute("return [...document.querySelectorAll('.menu__list [role=menuitem]')].map((i) => i.innerText.trim())");
    assert.deepEqual(items, ['Duplicate', 'Export as Markdown', 'Export as plain text', 'Delete note']);
    for (const label of items) {
      const visible = await app.execute(
        `const item = [...document.querySelectorAll('.menu__list [role=menuitem]')].find((i) => i.innerText.trim() === arguments[0]);
         const box = item.getBoundingClientRect();
         const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
         return !!hit && item.contains(hit);`,
        label,
      );
      assert.ok(visible, `${label} is drawn uncovered`);
    }
    const before = (await app.invoke('notes_list', { query: null })).ok.length;
    await clickCss(app, '.menu__list [role=menuitem]:first-child');
    await waitFor(async () => (await app.invoke('notes_list', { query: null })).ok.length === before + 1, { message: 'the copy' });
    const copy = (await app.invoke('notes_list', { query: null })).ok.find((n) => n.id !== note.id && n.title.includes(TITLE));
    assert.ok(copy, 'the copy was made');
    await waitFor(async () => (await app.execute("return document.querySelector('textarea.editor__title')?.value")) === copy.title, {
      message: 'the copy open',
    });
    await clickCss(app, '.note-actions [aria-label="More actions"]');
    await clickCss(app, '.menu__list .popover__item--danger');
    await clickText(app, '.note-actions__confirm button', 'Delete note');
    await waitFor(async () => (await app.invoke('notes_list', { query: null })).ok.length === before, { message: 'the deletion' });
    assert.ok((await app.invoke('notes_get', { id: note.id })).ok, 'the note itself stays');
  });

  test('a word double-clicked in a note opens with its own sense first: "left" is "chap"', async () => {
    await openNote();
    await doubleClickWord('.editor .prose', 'left');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry' });
    assert.equal(await textOf(app, '.entry__context'), 'Sentence: Turn left at the bank.');
    assert.equal(await textOf(app, '.entry__uzbek .uz-sense__text'), 'chap');
  });

  test('saved from the panel, the word keeps its part of speech and its note, and opens in the notebook', async () => {
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry' });
    const partOfSpeech = await textOf(app, '.entry__uzbek .entry__pos');
    await clickCss(app, '.entry__save');
    await waitForElement(app, '.entry__save--saved', 'the saved button');
    assert.equal(await textOf(app, '.entry__save'), 'Saved · Open in the notebook');
    const { ok: saved } = await app.invoke('vocabulary_find_by_word', { word: 'left' });
    assert.equal(saved.partOfSpeech, partOfSpeech);
    assert.equal(saved.sourceNoteId, note.id);
    assert.equal(saved.contextSentence, 'Turn left at the bank.');

    await clickCss(app, '.entry__save--saved');
    await waitForElement(app, '.word-editor__body', 'the word editor');
    assert.equal(await app.execute("return document.querySelector('.sidebar__item--active').title"), 'Vocabulary');
    assert.equal(await app.execute("return document.querySelector('.word-editor input[aria-label=\"Part of speech\"]')?.value"), partOfSpeech);
    assert.match(await textOf(app, '.word-editor__source'), new RegExp(TITLE));
    await settledScreenshot(app, 'ui-panel-saved-word');
  });

  test('opened from the dictionary, a word comes without an earlier selection, and Escape closes its editor after Save', async () => {
    await clickCss(app, '.word-row[data-word="left"] .word-row__check');
    await waitFor(async () => (await textOf(app, '.word-list__selected')) === '1 selected', { message: 'the selection' });
    await openNote();
    await doubleClickWord('.editor .prose', 'left');
    await clickCss(app, '.entry__save--saved');
    await waitForElement(app, '.word-editor__body', 'the word editor');
    assert.equal(await app.execute("return document.querySelector('.word-list__selection')"), null, 'no selection and no Delete beside the word');

    const note = await app.find('[data-field="personalNote"] textarea');
    await app.type(note, 'the side, not the way');
    await clickCss(app, '.word-editor__save');
    await waitFor(async () => (await app.invoke('vocabulary_find_by_word', { word: 'left' })).ok.personalNote === 'the side, not the way', {
      message: 'the saved note',
    });
    await waitFor(() => app.execute("return !document.querySelector('.word-editor__save').disabled"), { message: 'the save done' });
    await pressKeys(ESCAPE);
    await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the editor closed' });
  });

  test('a chosen suggestion closes the list and leaves the entry heading in view', async () => {
    // Closed and opened again by a look-up of the word it showed, the panel offers no list over
    // its entry.
    await openNote();
    await openPanel();
    await pressKeys(ESCAPE);
    await waitFor(() => app.execute("return !document.querySelector('.dictionary')"), { message: 'the panel closed' });
    await doubleClickWord('.editor .prose', 'left');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry' });
    await sleep(800);
    assert.equal(await app.execute("return document.querySelector('.suggestions')"), null, 'no list over the entry');

    await typeInPanel('riv');
    await waitForElement(app, '.suggestions .suggestion', 'the suggestions');
    const chosen = await textOf(app, '.suggestions .suggestion .suggestion__word');
    await app.click(await app.find('.suggestions .suggestion'));
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === chosen, { message: `the entry for ${chosen}` });
    assert.equal(await app.execute("return document.querySelector('.suggestions')"), null);
    // The heading is what a point on it shows, not a list drawn over it.
    assert.ok(await app.execute(
      `const h = document.querySelector('.dictionary .entry h3'); const box = h.getBoundingClientRect();
       return h.contains(document.elementFromPoint(box.left + 4, box.top + box.height / 2));`,
    ));
  });

  test('the "checking online" mark ends with a short note when the refresh fails, and the offline answer has no fetch date', async () => {
    await openPanel();
    await typeInPanel('left\uE007'); // Enter
    await waitForElement(app, '.entry__updating', 'the checking mark');
    assert.doesNotMatch(await textOf(app, '.entry__source'), /Fetched/);
    // Two requests of 2 s and a margin.
    await waitFor(() => app.execute("return !document.querySelector('.entry__updating')"), { message: 'the mark settled', timeoutMs: 9000 });
    await waitForElement(app, '.entry__unchecked', 'the note that no fresh answer came');
    assert.equal(await textOf(app, '.entry__unchecked'), 'Could not check online; showing the offline dictionary');
    assert.match(await textOf(app, '.entry__source'), /Offline dictionary/);
    assert.doesNotMatch(await textOf(app, '.entry__source'), /Fetched|Saved answer/);
  });

  test('at 900 x 650 the panel goes over the screen and Escape closes it', async () => {
    await setSize(900, 650);
    await openNote();
    await openPanel();
    const place = await app.execute(
      `const main = document.querySelector('.app__main').getBoundingClientRect();
       const panel = document.querySelector('.dictionary').getBoundingClientRect();
       return { main: Math.round(main.width), panelLeft: Math.round(panel.left), mainRight: Math.round(main.right) };`,
    );
    assert.ok(place.main >= 818, `the screen keeps its width (${place.main})`);
    assert.ok(place.panelLeft < place.mainRight, 'the panel lies over the screen');
    await settledScreenshot(app, 'ui-panel-over-900');
    await pressKeys(ESCAPE);
    await waitFor(() => app.execute("return !document.querySelector('.dictionary')"), { message: 'the panel closed' });
  });

  test('at 900 x 650 Escape closes the panel after a second double-click, and the note actions are in reach again', async () => {
    await openNote();
    await doubleClickWord('.editor .prose', 'left');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry' });
    await doubleClickWord('.editor .prose', 'river');
    await waitFor(() => app.execute("return document.querySelector('.dictionary__search input')?.value === 'river'"), { message: 'the second word' });
    await pressKeys(ESCAPE);
    await waitFor(() => app.execute("return !document.querySelector('.dictionary')"), { message: 'the panel closed' });
    for (const label of ['Favourite', 'More actions']) {
      const reachable = await app.execute(
        `const button = document.querySelector('.note-actions [aria-label="' + arguments[0] + '"]');
         const box = button.getBoundingClientRect();
         return button.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));`,
        label,
      );
      assert.ok(reachable, `${label} is drawn uncovered`);
    }
  });

  test('Escape closes the translation popover with the focus in its language list, and the panel stays', async () => {
    await setSize(1280, 840);
    await openNote();
    await openPanel();
    await dragOverWord('.editor .prose', 'river');
    await waitForElement(app, '.selection-bubble', 'the selection bubble');
    await app.click(await app.find('.selection-bubble [aria-pressed]'));
    await waitForElement(app, '.selection-bubble select', 'the language list');
    await pressKeys('\uE004\uE004'); // Tab, Tab
    assert.equal(await app.execute('return document.activeElement.getAttribute("aria-label")'), 'Into');
    await pressKeys(ESCAPE);
    await waitFor(() => app.execute("return !document.querySelector('.selection-bubble')"), { message: 'the popover closed' });
    assert.ok(await app.execute("return !!document.querySelector('.dictionary')"), 'the panel is still open');
  });

  test('the dashboard shows a saved word whole beside the panel', async () => {
    await app.invoke('vocabulary_save', { input: { word: 'bread', translation: 'non, yopgan non, bugʻdoy noni, tandir noni, issiq non' } });
    await goTo(app, 'Today');
    await openPanel();
    await waitForElement(app, '.recent__title', 'the new words');
    const cut = await app.execute(
      "return [...document.querySelectorAll('.recent__title')].filter((t) => t.scrollWidth > t.clientWidth).map((t) => t.innerText)",
    );
    assert.deepEqual(cut, []);
    await settledScreenshot(app, 'ui-panel-dashboard');
  });

  test('screenshots: beside a note, the word editor and the studio, in both languages and themes', async () => {
    assert.ok((await app.invoke('vocabulary_find_by_word', { word: 'left' })).ok, 'the word saved above');
    for (const [language, theme] of [['en', 'dark'], ['uz', 'light']]) {
      await app.invoke('settings_update', { patch: { uiLanguage: language, theme } });
      await app.execute('location.reload()');
      await waitForInterface(app);
      await waitFor(() => app.execute('return document.documentElement.lang === arguments[0]', language), { message: 'the language' });
      for (const [width, height] of [[1280, 840], [900, 650]]) {
        await setSize(width, height);
        const name = (what) => `ui-panel-${what}-${width}-${language}-${theme}`;
        await openNote();
        await doubleClickWord('.editor .prose', 'left');
        await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry' });
        await settledScreenshot(app, name('note'));
        // Over the screen the panel is closed first, as the learner would, and opened again.
        const over = await app.execute("return getComputedStyle(document.querySelector('.dictionary')).position === 'absolute'");
        if (over) await pressKeys(ESCAPE);
        await clickCss(app, VOCABULARY);
        await waitForElement(app, `.word-row[data-word="left"]`);
        // The notebook keeps its word open from the last visit.
        if (!(await app.execute("return !!document.querySelector('.word-editor')"))) await clickCss(app, `.word-row[data-word="left"]`);
        await waitForElement(app, '.word-editor__body');
        await openPanel();
        // Closed over the note, the panel opens again on its history; the word is looked up anew.
        if (over) await typeInPanel('left\uE007'); // Enter
        await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'left', { message: 'the entry again' });
        await settledScreenshot(app, name('word-editor'));
        await clickCss(app, SPEAKING);
        await waitForElement(app, '.studio');
        await settledScreenshot(app, name('studio'));
      }
    }
  });
});
