// The notes workspace in the real window: autosave to the database, export and import through
// the native dialogs, the floating writing window and a failure shown in plain words.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerFileDialog, clickCss, clickText, clickToClose, goTo, restart, textOf, typeInto, waitForElement,
  waitForInterface, waitForNotice, settledScreenshot,
} from './workspace.mjs';

let app;
let files;
before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-files-'));
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  await rm(files, { recursive: true, force: true });
});

const TITLE = 'Harbour diary';
const BODY = 'The ferry left at dawn and a heron watched it go.';

async function storedNotes() {
  const { ok } = await app.invoke('notes_list', { query: null });
  return ok;
}

describe('notes', () => {
  test('a note typed in the editor reaches the database and is there after a restart', async () => {
    await goTo(app, 'Notes');
    await clickCss(app, '.note-list__new .button--primary');
    await typeInto(app, 'textarea.editor__title', TITLE);
    await typeInto(app, '.prose', BODY);
    const saved = await waitFor(
      async () => (await storedNotes()).find((n) => n.title === TITLE && n.excerpt === BODY),
      { message: 'the autosave' },
    );
    assert.equal(saved.wordCount, 11);
    await waitFor(async () => (await textOf(app, '.save-state')) === 'Saved', { message: 'the saved mark' });
    assert.deepEqual(
      await app.execute("return [...document.querySelectorAll('.editor__status span')].map((s) => s.innerText)"),
      ['11 words', '49 characters', '11 written today', 'Saved'],
    );
    await settledScreenshot(app, 'ui-notes');

    app = await restart(app);
    await waitForInterface(app);
    await goTo(app, 'Notes');
    await clickText(app, '.note-card', TITLE);
    await waitFor(async () => (await textOf(app, '.prose'))?.trim() === BODY, { message: 'the note in the editor' });
    assert.equal(await app.execute("return document.querySelector('textarea.editor__title').value"), TITLE);
  });

  test('the spell checker underlines a misspelled word, and a suggestion replaces it', async () => {
    await clickCss(app, '.note-list__new .button--primary');
    await waitFor(() => app.execute("return document.querySelector('textarea.editor__title')?.value === ''"), {
      message: 'the new note in the editor',
    });
    await typeInto(app, '.prose', 'I will practice writting every day.');
    await waitFor(
      () => app.execute("return [...document.querySelectorAll('.prose .misspelled')].map((e) => e.dataset.word).join(',')"),
      { message: 'the underline', timeoutMs: 60000 },
    ).then((words) => assert.equal(words, 'writting'));
    await app.execute(
      `const word = document.querySelector('.prose .misspelled');
       const box = word.getBoundingClientRect();
       word.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 4, clientY: box.bottom }));`,
    );
    await clickText(app, '.spelling-menu .popover__item', 'writing');
    await waitFor(async () => (await textOf(app, '.prose'))?.trim() === 'I will practice writing every day.', { message: 'the correction' });
    await waitFor(() => app.execute("return document.querySelectorAll('.prose .misspelled').length === 0"), { message: 'no underline' });
    await clickCss(app, '[aria-label="More actions"]');
    await clickText(app, '.popover__item', 'Delete note');
    await clickText(app, '.note-actions__confirm button', 'Delete note');
    await waitFor(async () => (await storedNotes()).length === 1, { message: 'the deletion' });
    // The correction was still waiting for its autosave: it is saved before the note goes, and
    // nothing tries to save the deleted note afterwards.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const failures = await app.execute("return [...document.querySelectorAll('.notice--failure')].map((n) => n.innerText)");
    assert.ok(!failures.some((text) => text.includes('That note could not be found')), failures.join(' | '));
    await clickText(app, '.note-card', TITLE);
  });

  test('the spelling menu of a word at the right edge opens inside the window', async () => {
    await clickCss(app, '.note-list__new .button--primary');
    await waitFor(() => app.execute("return document.querySelector('textarea.editor__title')?.value === ''"), {
      message: 'the new note in the editor',
    });
    await typeInto(app, '.prose', 'writting '.repeat(60));
    await waitFor(() => app.execute("return document.querySelectorAll('.prose .misspelled').length >= 20"), {
      message: 'the underlines', timeoutMs: 60000,
    });
    // The underlined word that ends nearest to the window's right edge, right-clicked at its end.
    const { x, y, width } = await app.execute(
      `const boxes = [...document.querySelectorAll('.prose .misspelled')].map((w) => w.getBoundingClientRect());
       const last = boxes.reduce((a, b) => (b.right > a.right ? b : a));
       return { x: Math.round(last.right - 2), y: Math.round(last.top + last.height / 2), width: window.innerWidth };`,
    );
    assert.ok(width - x < 160, `the word ends ${width - x} px from the edge, nearer than the menu is wide`);
    await app.command('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: 'viewport', x, y }, { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }],
      }],
    });
    await app.command('DELETE', '/actions');
    await waitForElement(app, '.spelling-menu .popover__item', 'the suggestions');
    const box = await app.execute(
      `const box = document.querySelector('.spelling-menu').getBoundingClientRect();
       return { left: box.left, right: box.right, top: box.top, bottom: box.bottom, width: innerWidth, height: innerHeight };`,
    );
    assert.ok(box.left >= 0 && box.right <= box.width && box.top >= 0 && box.bottom <= box.height, JSON.stringify(box));
    await clickCss(app, '[aria-label="More actions"]');
    await clickText(app, '.popover__item', 'Delete note');
    await clickText(app, '.note-actions__confirm button', 'Delete note');
    await waitFor(async () => (await storedNotes()).length === 1, { message: 'the deletion' });
    await clickText(app, '.note-card', TITLE);
  });

  test('a note exported as Markdown comes back as a new note when imported', async () => {
    const file = path.join(files, 'harbour.md');
    await clickCss(app, '[aria-label="More actions"]');
    await clickText(app, '.popover__item', 'Export as Markdown');
    await answerFileDialog(app, 'Export note', file, { save: true });
    await waitForNotice(app, `Exported to ${file}`);
    assert.equal(await readFile(file, 'utf8'), `# ${TITLE}\n\n${BODY}\n`);

    await clickCss(app, '[aria-label="Import note"]');
    await answerFileDialog(app, 'Import a note', file);
    await waitForNotice(app, `Imported “${TITLE}”`);
    const copies = (await storedNotes()).filter((n) => n.title === TITLE);
    assert.equal(copies.length, 2);
    assert.deepEqual(copies.map((n) => n.excerpt), [BODY, BODY]);
  });

  test('an imported Markdown file keeps its headings and lists', async () => {
    const file = path.join(files, 'shopping.md');
    await writeFile(file, '# Shopping\n\n## Fruit\n\n- apples\n- pears\n');
    await clickCss(app, '[aria-label="Import note"]');
    await answerFileDialog(app, 'Import a note', file);
    await waitForNotice(app, 'Imported “Shopping”');
    const summary = (await storedNotes()).find((n) => n.title === 'Shopping');
    const { ok: note } = await app.invoke('notes_get', { id: summary.id });
    assert.equal(note.contentHtml, '<h2>Fruit</h2><ul><li><p>apples</p></li><li><p>pears</p></li></ul>');
  });

  test('the floating writing window is 460 x 420 on top, and leaving it restores the window', async () => {
    const size = (await app.invoke('plugin:window|inner_size')).ok;
    const place = (await app.invoke('plugin:window|outer_position')).ok;
    await clickCss(app, '[aria-label="Floating writing window"]');
    await waitFor(
      async () => {
        const { ok } = await app.invoke('plugin:window|inner_size');
        return ok.width === 460 && ok.height === 420;
      },
      { message: 'the floating size' },
    );
    assert.deepEqual(await app.invoke('plugin:window|is_always_on_top'), { ok: true });
    assert.deepEqual(await app.invoke('plugin:window|is_decorated'), { ok: false });
    await waitForElement(app, '.floating .prose');
    await settledScreenshot(app, 'ui-floating');

    await clickCss(app, '[aria-label="Leave floating mode"]');
    await waitFor(
      async () => {
        const { ok } = await app.invoke('plugin:window|inner_size');
        return ok.width === size.width && ok.height === size.height;
      },
      { message: 'the size to come back' },
    );
    assert.deepEqual(await app.invoke('plugin:window|outer_position'), { ok: place });
    assert.deepEqual(await app.invoke('plugin:window|is_always_on_top'), { ok: false });
    await waitForElement(app, '.sidebar');
  });

  test('a failed command shows its message: a listening note whose recording is gone', async () => {
    const recording = path.join(files, 'lecture.wav');
    // A valid, silent WAV file of 100 samples.
    const wav = Buffer.alloc(144);
    wav.write('RIFF', 0); wav.writeUInt32LE(136, 4); wav.write('WAVEfmt ', 8); wav.writeUInt32LE(16, 16);
    wav.writeUInt16LE(1, 20); wav.writeUInt16LE(1, 22); wav.writeUInt32LE(8000, 24); wav.writeUInt32LE(8000, 28);
    wav.writeUInt16LE(1, 32); wav.writeUInt16LE(8, 34); wav.write('data', 36); wav.writeUInt32LE(100, 40);
    wav.fill(128, 44);
    await writeFile(recording, wav);

    await clickCss(app, '[aria-label="New listening note"]');
    await clickText(app, '.listening .button', 'Choose a file');
    await answerFileDialog(app, 'Choose audio or video', recording);
    await waitFor(async () => (await textOf(app, '.listening__file'))?.includes('lecture.wav'), { message: 'the chosen file' });
    const listening = (await app.invoke('notes_list', { query: { listeningOnly: true } })).ok;
    assert.equal(listening.length, 1);
    assert.equal((await app.invoke('notes_get', { id: listening[0].id })).ok.audioPath, recording);

    await rm(recording);
    await clickText(app, '.note-card', TITLE);
    await clickText(app, '.note-card', 'Untitled');
    const notice = await waitForNotice(app, 'File operation failed: that media file could not be opened');
    assert.doesNotMatch(notice, /Try again/);
    await settledScreenshot(app, 'ui-failure');
  });

  test('at the smallest window the sidebar is a rail of icons and the list and the note take turns', async () => {
    await app.invoke('plugin:window|set_size', { width: 880, height: 560 });
    await waitFor(async () => (await app.invoke('plugin:window|inner_size')).ok.width === 880, { message: 'the small window' });
    await waitFor(() => app.execute("return getComputedStyle(document.querySelector('.sidebar__label')).display === 'none'"), {
      message: 'the icon rail',
    });
    await clickText(app, '.note-card', TITLE);
    await waitFor(() => app.execute("return getComputedStyle(document.querySelector('.note-list')).display === 'none'"), {
      message: 'the note alone',
    });
    await settledScreenshot(app, 'ui-notes-narrow');
    await clickCss(app, '[aria-label="Back to the list"]');
    await waitFor(() => app.execute("return getComputedStyle(document.querySelector('.note-list')).display !== 'none'"), {
      message: 'the list again',
    });
  });

  test('text typed just before the window is closed is saved before it closes', async () => {
    await app.invoke('settings_update', { patch: { autosaveIntervalMs: 10000 } });
    await app.invoke('plugin:window|set_size', { width: 1280, height: 840 });
    await goTo(app, 'Today');
    await goTo(app, 'Notes');
    await clickText(app, '.note-card', TITLE);
    await typeInto(app, '.prose', ' Gulls followed.');
    await waitFor(async () => (await textOf(app, '.save-state')) === 'Editing…', { message: 'the unsaved mark' });
    await clickToClose(app, '.titlebar__button--close');
    app = await restart(app);
    const [note] = (await app.invoke('notes_list', { query: { query: 'Gulls followed' } })).ok;
    assert.equal(note?.title, TITLE);
  });
});
