// Reading a text file, saving a word from it with its sentence, and finding both the word and a
// note through the global search, in the real window.

import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerFileDialog, clickCss, clickText, goTo, textOf, typeInto, waitForElement, waitForInterface,
  pdfWithLines, waitForNotice, settledScreenshot,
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

describe('reading', () => {
  test('a word selected in an opened text file is saved with its sentence', async () => {
    const file = path.join(files, 'river.txt');
    await writeFile(file, '# The River\n\nThe river was calm that morning. A heron stood motionless in the reeds.\n');
    await goTo(app, 'Reading');
    await clickText(app, '.reading__bar .button', 'Open a file');
    await answerFileDialog(app, 'Open a file to read', file);
    await waitFor(async () => (await textOf(app, '.reading__title')) === 'The River', { message: 'the title' });
    await waitFor(async () => (await textOf(app, '.reading__text'))?.includes('heron'), { message: 'the text' });

    await app.execute(
      `const p = document.querySelector('.reading__text p');
       const text = p.firstChild;
       const at = text.data.indexOf('heron');
       const range = document.createRange();
       range.setStart(text, at);
       range.setEnd(text, at + 5);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       p.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));`,
    );
    await waitForElement(app, '.save-word');
    assert.equal(await textOf(app, '.save-word__context'), 'A heron stood motionless in the reeds.');
    await settledScreenshot(app, 'ui-reading');
    await clickCss(app, '.save-word button[type="submit"]');
    await waitForNotice(app, 'Saved “heron” to your vocabulary');

    const { ok: entry } = await app.invoke('vocabulary_find_by_word', { word: 'heron' });
    assert.equal(entry.word, 'heron');
    assert.equal(entry.contextSentence, 'A heron stood motionless in the reeds.');
  });

  test('a PDF opens page by page with selectable text, and a word is saved from it', async () => {
    const file = path.join(files, 'birds.pdf');
    await writeFile(file, pdfWithLines(['The lake was quiet at noon.', 'A kingfisher dived into the cold water.', 'It came up with a fish.']));
    await clickText(app, '.reading__bar .button', 'Open a file');
    await answerFileDialog(app, 'Open a file to read', file);
    await waitFor(async () => (await textOf(app, '.reading__title')) === 'birds', { message: 'the title' });
    await waitFor(
      () => app.execute("return [...document.querySelectorAll('.textLayer span')].some((s) => s.textContent.includes('kingfisher'))"),
      { message: 'the text layer' },
    );
    await app.execute(
      `const span = [...document.querySelectorAll('.textLayer span')].find((s) => s.textContent.includes('kingfisher'));
       const text = span.firstChild;
       const at = text.data.indexOf('kingfisher');
       const range = document.createRange();
       range.setStart(text, at);
       range.setEnd(text, at + 10);
       getSelection().removeAllRanges();
       getSelection().addRange(range);
       span.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));`,
    );
    await waitForElement(app, '.save-word');
    assert.equal(await textOf(app, '.save-word__context'), 'A kingfisher dived into the cold water.');
    await settledScreenshot(app, 'ui-reading-pdf');
    await clickCss(app, '.save-word button[type="submit"]');
    await waitForNotice(app, 'Saved “kingfisher” to your vocabulary');
  });

  test('the search finds a note and a word as the learner types, and opens the note', async () => {
    const { ok: note } = await app.invoke('notes_create', {
      input: { title: 'Birdwatching', contentHtml: '<p>We saw a grey heron by the lake.</p>' },
    });
    await clickCss(app, '.titlebar__search');
    await typeInto(app, '.search__field input', 'heron');
    await waitFor(
      async () => {
        const text = await textOf(app, '.search__results');
        return text?.includes('Birdwatching') && text.includes('NOTES') && text.includes('WORDS');
      },
      { message: 'both kinds of hits' },
    );
    const marks = await app.execute("return [...document.querySelectorAll('.search__results mark')].map((m) => m.innerText)");
    assert.ok(marks.length >= 2);
    assert.ok(marks.every((m) => m.toLowerCase() === 'heron'));
    await settledScreenshot(app, 'ui-search');

    await clickText(app, '.search-hit', 'Birdwatching');
    await waitFor(async () => (await textOf(app, '.prose'))?.includes('grey heron by the lake'), { message: 'the note' });
    assert.equal(await app.execute("return document.querySelector('textarea.editor__title').value"), note.title);
  });
});

// A one-page PDF whose lines are real text (Times-Roman), so the reader has a text layer.
