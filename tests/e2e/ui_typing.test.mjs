// Nothing a learner types is lost: steady typing in a note is saved while it goes on (a kill of
// the program loses only the last moments), and a word typed in the notebook but not saved is
// asked about before the notebook gives way to another screen and before the window closes.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  clickCss, clickToClose, goTo, invokeOk, killAndRestart, signalProgram, textOf, typeInto, waitForElement, waitForInterface,
} from './workspace.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
});

const TEXT = 'Gulls followed the ferry all the way to the harbour.';

describe('typing', () => {
  test('a note typed steadily, a key every 0.3 s, holds after a kill what was typed up to 2 s before it', async () => {
    await goTo(app, 'Notes');
    await clickCss(app, '.note-list__new .button--primary');
    await waitForElement(app, '.prose');
    const sentAt = [];
    const start = Date.now();
    for (let i = 0; Date.now() - start < 7000; i++) {
      await sleep(start + 300 * i - Date.now());
      if (i === 0) await typeInto(app, '.prose', TEXT[0]);
      else await app.typeToFocused(TEXT[i]);
      sentAt.push(Date.now());
    }
    const killedAt = Date.now();
    app = await killAndRestart(app);
    await waitForInterface(app);

    const [summary] = await invokeOk(app, 'notes_list', { query: null });
    const { contentText } = await invokeOk(app, 'notes_get', { id: summary.id });
    const surely = sentAt.filter((at) => at <= killedAt - 2000).length;
    assert.ok(surely >= 5, `only ${surely} keys were typed 2 s before the kill`);
    assert.ok(
      contentText.startsWith(TEXT.slice(0, surely)) && TEXT.slice(0, sentAt.length).startsWith(contentText),
      `the note holds "${contentText}"; typed "${TEXT.slice(0, sentAt.length)}", of which "${TEXT.slice(0, surely)}" 2 s before the kill`,
    );
  });
});

describe('a stop signal', () => {
  const SENTENCE = 'The ferry left before the storm reached the coast.';

  test('SIGTERM 0.3 s after a sentence is typed keeps the whole sentence', async () => {
    await goTo(app, 'Notes');
    await clickCss(app, '.note-list__new .button--primary');
    await waitForElement(app, '.prose');
    await typeInto(app, '.prose', SENTENCE);
    await sleep(300);
    await signalProgram(app, 'SIGTERM');
    app = await killAndRestart(app);
    await waitForInterface(app);

    const notes = await invokeOk(app, 'notes_list', { query: null });
    const texts = await Promise.all(notes.map((note) => invokeOk(app, 'notes_get', { id: note.id }).then((n) => n.contentText)));
    assert.ok(texts.includes(SENTENCE), `the notes hold ${JSON.stringify(texts)}`);
  });
});

// A new word typed in the notebook, field by field, as a learner types it; the last field typed in
// is the personal note.
async function typeNewWord(word, translation, note) {
  await goTo(app, 'Vocabulary');
  await clickCss(app, 'button[title="New word (N)"]');
  await typeInto(app, '.word-editor__word', word);
  await typeInto(app, '.word-editor input[aria-label="Translation"]', translation);
  await typeInto(app, '.word-editor textarea[aria-label="Personal note"]', note);
}

/** What the word editor's word, translation and personal note hold. */
const editorFields = () =>
  app.execute(`const editor = document.querySelector('.word-editor');
    return ['.word-editor__word', 'input[aria-label="Translation"]', 'textarea[aria-label="Personal note"]']
      .map((css) => editor.querySelector(css)?.value);`);

// The editor asks about the unsaved new word, with Keep editing focused.
async function askedAboutTheNewWord() {
  await waitForElement(app, '.word-editor__confirm', 'the question');
  assert.equal(await textOf(app, '.word-editor__confirm .confirm__message'), 'Leave the new word without saving your changes?');
  assert.equal(await app.execute('return document.activeElement?.innerText'), 'Keep editing');
}

describe('leaving the notebook for another screen', () => {
  const WORD = 'breakwater';
  const TRANSLATION = 'damba';
  const NOTE = 'the wall the waves break on';
  const screen = () => app.execute('return document.querySelector(\'.sidebar__item[aria-current="page"]\')?.title');

  test('a new word not saved yet is asked about by the sidebar, and Keep editing goes back into the field', async () => {
    await typeNewWord(WORD, TRANSLATION, NOTE);

    await goTo(app, 'Notes');
    await askedAboutTheNewWord();
    assert.equal(await screen(), 'Vocabulary');

    await app.typeToFocused('\uE007');
    await waitFor(() => app.execute("return !document.querySelector('.word-editor__confirm')"), { message: 'the question to go' });
    assert.equal(await screen(), 'Vocabulary');
    assert.deepEqual(await editorFields(), [WORD, TRANSLATION, NOTE]);
    // The next keys go on where the typing stopped.
    await app.typeToFocused(' at high tide');
    assert.deepEqual(await editorFields(), [WORD, TRANSLATION, `${NOTE} at high tide`]);
  });

  test('Discard changes opens the other screen and saves nothing', async () => {
    await goTo(app, 'Notes');
    await waitForElement(app, '.word-editor__confirm', 'the question');
    await clickCss(app, '.word-editor__confirm .button--danger-solid');
    await waitFor(async () => (await screen()) === 'Notes', { message: 'the notes to open' });
    await waitForElement(app, '.notes', 'the notes screen');
    assert.equal((await invokeOk(app, 'vocabulary_page', { filter: {} })).total, 0);
  });
});

describe('closing the window', () => {
  const WORD = 'lighthouse';
  const TRANSLATION = 'mayoq';
  const NOTE = 'the tower at the end of the pier';

  test('a new word not saved yet is asked about by the close button, and Keep editing keeps it', async () => {
    await typeNewWord(WORD, TRANSLATION, NOTE);

    await clickCss(app, '.titlebar__button--close');
    await askedAboutTheNewWord();
    // The window stays, and the program still answers.
    await sleep(1000);
    assert.equal(await app.title(), 'Varnu');
    await invokeOk(app, 'settings_get');

    const keep = await app.find('.word-editor__confirm .confirm__actions .button:first-child');
    await app.click(keep);
    await waitFor(() => app.execute("return !document.querySelector('.word-editor__confirm')"), { message: 'the question to go' });
    assert.deepEqual(await editorFields(), [WORD, TRANSLATION, NOTE]);
    assert.equal((await invokeOk(app, 'vocabulary_page', { filter: {} })).total, 0);
  });

  test('Discard changes closes the window', async () => {
    await clickCss(app, '.titlebar__button--close');
    await waitForElement(app, '.word-editor__confirm', 'the question');
    assert.equal(await textOf(app, '.word-editor__confirm .button--danger-solid'), 'Discard changes');
    await clickToClose(app, '.word-editor__confirm .button--danger-solid');
    await waitFor(() => app.title().then(() => false, () => true), { message: 'the window to close' });
  });
});
