// A learner's first notes in the real window: a new note takes what is typed next however it was
// made, a note left blank does not stay behind as "Untitled", the title keeps its words beside
// the dictionary panel, and a misspelt word carries a mark that is really drawn.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickCss, goTo, waitForElement, waitForInterface, settledScreenshot } from './workspace.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
});

async function storedNotes() {
  const { ok } = await app.invoke('notes_list', { query: null });
  return ok;
}

async function clickXPath(xpath) {
  const found = await waitFor(
    () => app.command('POST', '/element', { using: 'xpath', value: xpath }),
    { message: xpath },
  );
  await app.click(Object.values(found)[0]);
}

const clickNoteCard = (title) =>
  clickXPath(`//button[contains(@class, "note-card")][.//span[normalize-space(.) = "${title}"]]`);

function titleHasFocus() {
  return waitFor(() => app.execute("return document.activeElement?.matches('textarea.editor__title') === true"), {
    message: "the focus in the new note's title",
  });
}

// New in the notes list, then keys typed into the note's title once it has the focus.
async function writeNewNote(keys = '') {
  await goTo(app, 'Notes');
  await clickCss(app, '.note-list__new .button--primary');
  await titleHasFocus();
  if (keys) await app.typeToFocused(keys);
}

function waitForNoteCount(count) {
  return waitFor(async () => (await storedNotes()).length === count, { message: `${count} notes stored` });
}

// What the title box holds against what it shows: every line of its text inside its height.
function titleBox() {
  return app.execute(
    `const box = document.querySelector('textarea.editor__title');
     return { width: box.getBoundingClientRect().width, clientHeight: box.clientHeight, scrollHeight: box.scrollHeight };`,
  );
}

describe('a new note is ready for typing', () => {
  test('after New, the keys typed go into the new note and make no other note', async () => {
    await goTo(app, 'Notes');
    await clickCss(app, '.note-list__new .button--primary');
    // Spaces at once, as a learner who starts typing straight away: the button must not make
    // one note per space.
    await app.typeToFocused('   ');
    await titleHasFocus();
    await app.typeToFocused('Trip to London\uE007We took the train.');
    const saved = await waitFor(
      async () => (await storedNotes()).find((n) => n.title.trim() === 'Trip to London' && n.excerpt === 'We took the train.'),
      { message: 'the typed note saved' },
    );
    assert.ok(saved);
    assert.equal((await storedNotes()).length, 1);
  });

  test('after Write on the dashboard, "Hello world" typed at once is in the new note', async () => {
    await goTo(app, 'Today');
    await clickXPath('//button[normalize-space(.) = "Write"]');
    await titleHasFocus();
    await app.typeToFocused('Hello world');
    await waitFor(async () => (await storedNotes()).some((n) => n.title === 'Hello world'), { message: 'the title saved' });
    assert.deepEqual((await storedNotes()).map((n) => n.title.trim()).sort(), ['Hello world', 'Trip to London']);
  });
});

describe('a note left blank', () => {
  test('is deleted when another note opens or the learner goes to another screen', async () => {
    await writeNewNote();
    await waitForNoteCount(3);
    await clickNoteCard('Trip to London');
    await waitForNoteCount(2);

    await writeNewNote();
    await waitForNoteCount(3);
    await goTo(app, 'Today');
    await waitForNoteCount(2);
    await settledScreenshot(app, 'ui-first-day-dashboard');
  });

  test('with only a title, typed just before leaving, is kept', async () => {
    await writeNewNote('Only a title');
    // Away before the autosave's pause is over: the title is saved first, and the note stays.
    await goTo(app, 'Today');
    await waitFor(async () => (await storedNotes()).some((n) => n.title === 'Only a title'), { message: 'the title saved' });
    await sleep(1500);
    assert.equal((await storedNotes()).length, 3);
  });
});

describe('the note title', () => {
  test('keeps all its words beside the dictionary panel and grows back when it closes, also at 900 x 650', async () => {
    await writeNewNote('A weekend trip to London');
    const start = await app.windowRect();
    for (const [width, height] of [[start.width, start.height], [900, 650]]) {
      await app.command('POST', '/window/rect', { width, height });
      await sleep(500);
      const alone = await titleBox();
      assert.ok(alone.scrollHeight <= alone.clientHeight, `${width}: the title is cut off: ${JSON.stringify(alone)}`);

      await clickCss(app, '.sidebar__item[title="Dictionary"]');
      await waitForElement(app, '.dictionary');
      await sleep(500);
      const beside = await titleBox();
      assert.ok(beside.width >= 200, `${width}: ${JSON.stringify(beside)}`);
      assert.ok(beside.scrollHeight <= beside.clientHeight, `${width}: the title is cut off: ${JSON.stringify(beside)}`);
      await settledScreenshot(app, `ui-first-day-title-panel-${width}`);

      await clickCss(app, '.dictionary [aria-label="Close"]');
      await waitFor(async () => (await titleBox()).width === alone.width, { message: 'the title at full width again' });
      await sleep(300);
      assert.deepEqual(await titleBox(), alone);
    }
    await app.command('POST', '/window/rect', { width: start.width, height: start.height });
  });
});

// Counts the pixels of a strong red (the mark's colour in both themes) in a strip of the
// window's picture.
async function redPixels(file, { left, top, width, height }) {
  const { stdout } = await run('convert', [file, '-crop', `${width}x${height}+${left}+${top}`, '+repage', 'txt:-']);
  let count = 0;
  for (const [, r, g, b] of stdout.matchAll(/:\s*\((\d+),(\d+),(\d+)/g)) {
    if (r - g > 60 && r - b > 60) count++;
  }
  return count;
}

// The strip from the middle of a word's line box to a little below it, where an underline goes.
function stripUnder(rect) {
  const top = Math.round(rect.top + rect.height / 2);
  return { left: Math.round(rect.left), top, width: Math.round(rect.width), height: Math.round(rect.bottom - top + 6) };
}

describe('spelling marks', () => {
  test('a misspelt word is underlined on the screen, in the dark and the light theme', async () => {
    await writeNewNote('Practice\uE007I will practice writting every day.');

    for (const theme of ['dark', 'light']) {
      await goTo(app, 'Settings');
      await clickCss(app, `select[aria-label="Theme"] option[value="${theme}"]`);
      await waitFor(() => app.execute('return document.documentElement.dataset.theme === arguments[0]', theme), {
        message: `the ${theme} theme`,
      });
      await goTo(app, 'Notes');
      await clickNoteCard('Practice');
      await waitFor(
        () => app.execute("return [...document.querySelectorAll('.prose .misspelled')].map((e) => e.dataset.word).join(',') === 'writting'"),
        { message: 'the misspelt word found', timeoutMs: 60000 },
      );
      const [wrong, right] = await app.execute(
        `const wrong = document.querySelector('.prose .misspelled').getBoundingClientRect();
         const range = document.createRange();
         const text = [...document.querySelectorAll('.prose p')].pop().lastChild;
         range.setStart(text, text.data.indexOf('every'));
         range.setEnd(text, text.data.indexOf('every') + 'every'.length);
         return [wrong, range.getBoundingClientRect()].map((r) => ({ left: r.left, top: r.top, width: r.width, height: r.height, bottom: r.bottom }));`,
      );
      const picture = await settledScreenshot(app, `ui-first-day-spelling-${theme}`);
      const marked = await redPixels(picture, stripUnder(wrong));
      assert.ok(marked >= wrong.width / 2, `${theme}: ${marked} red pixels under "writting" (${wrong.width} px wide)`);
      assert.equal(await redPixels(picture, stripUnder(right)), 0, `${theme}: a mark under "every"`);
    }
  });
});
