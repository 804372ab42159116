// Review feedback and backup import as a learner meets them: a wrong activeRecall answer shows the
// meaning that had to be recalled, Enter on the replace confirmation keeps the notebook, merging a
// backup of the same notebook counts the review answers that were already there instead of
// listing them as problems, and in Uzbek the card, its feedback and the import result read in
// Uzbek. Screenshots at 900×650 (and the Uzbek screens at 1280×840 too) go to artifacts/.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerFileDialog, clickCss, goTo, settledScreenshot, textOf, typeInto, waitForElement, waitForInterface,
} from './workspace.mjs';

let app;
let files;
let word;
before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-review-backup-'));
  app = await startApp();
  await waitForInterface(app);
  await resize(900, 650);
  // A single word with a meaning: with no other meanings to choose from, its card is activeRecall.
  word = (await app.invoke('vocabulary_save', { input: { word: 'bought', translation: 'sotib oldi' } })).ok;
  assert.ok(word?.id, 'the word is saved');
});
after(async () => {
  await app?.stop();
  await rm(files, { recursive: true, force: true });
});

function resize(width, height) {
  return app.command('POST', '/window/rect', { width, height });
}

// Presses a key on whatever has the keyboard focus, as a learner would.
function press(key) {
  return app.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
  });
}
const ENTER = '\uE007';

const pageText = () => app.execute('return document.body.innerText');

async function useLanguage(language) {
  assert.ok((await app.invoke('settings_update', { patch: { uiLanguage: language } })).ok, 'the language is stored');
  await app.execute('location.reload()');
  await app.waitForPage();
  await waitForInterface(app);
}

// Starts a scheduled session from the review screen and answers its activeRecall card wrongly.
async function answerWrongly({ screen, hint = false, shoot }) {
  await goTo(app, screen);
  await clickCss(app, '.review__start');
  await waitForElement(app, '.review-card[data-type="activeRecall"]', 'the activeRecall card');
  if (hint) {
    await clickCss(app, '.review-card__buttons .button--ghost');
    await waitForElement(app, '.review-card__hint', 'the hint');
  }
  const card = await textOf(app, '.review-card');
  await settledScreenshot(app, `${shoot}-card`);
  await typeInto(app, '.review-card__field', 'sold');
  await press(ENTER);
  await waitForElement(app, '.feedback', 'the feedback');
  const feedback = await textOf(app, '.feedback');
  await settledScreenshot(app, `${shoot}-feedback`);
  return { card, feedback };
}

async function endSession() {
  await clickCss(app, '.review .screen__header .button--ghost');
  await waitForElement(app, '.review__setup', 'the session setup');
}

async function chooseBackup(dialogTitle, file) {
  await clickCss(app, '[data-action="choose"]');
  await answerFileDialog(app, dialogTitle, file);
  await waitForElement(app, '.backup-inspection', 'the inspection');
}

async function mergeBackup(dialogTitle, file) {
  await chooseBackup(dialogTitle, file);
  await clickCss(app, '[data-action="merge"]');
  await waitForElement(app, '.backup-result', 'the import result');
  return textOf(app, '.backup-result');
}

const exported = () => path.join(files, 'same-notebook.json');

describe('review feedback', () => {
  test('a wrong activeRecall answer shows the saved meaning, not the word the card asked about', async () => {
    const { card, feedback } = await answerWrongly({ screen: 'Review', shoot: 'ui-review-backup-review-en' });
    assert.match(card, /What does “bought” mean\?/);
    assert.match(feedback, /Not quite/);
    assert.match(feedback, /Not yet\. Compare your answer with the saved meaning/);
    assert.match(feedback, /Saved meaning: sotib oldi/);
    assert.doesNotMatch(feedback, /Answer: bought/);
    await endSession();
  });
});

describe('backup import', () => {
  test('Enter on the replace confirmation cancels and the notebook stays', async () => {
    // More review answers of the word, each with its own attempt id, so the backup carries several.
    for (let i = 0; i < 16; i++) {
      const input = { attemptId: `e2e-practice-${i}`, wordId: word.id, mode: 'practice', exerciseType: 'activeRecall', answer: 'sotib oldi' };
      assert.ok((await app.invoke('review_submit', { input })).ok, `practice answer ${i}`);
    }
    await app.invoke('notes_create', { input: { title: 'Market list' } });
    assert.ok((await app.invoke('backup_export', { path: exported() })).ok, 'the backup is written');

    await goTo(app, 'Backup');
    await chooseBackup('Choose a backup', exported());
    await clickCss(app, '[data-action="replace"]');
    await waitForElement(app, '.backup-confirm');
    assert.equal(await app.execute('return document.activeElement.dataset.action'), 'replace-cancel', 'Cancel has the focus');
    await press(ENTER);
    await waitFor(() => app.execute("return !document.querySelector('.backup-confirm')"), { message: 'the confirmation to close' });
    assert.equal(await app.execute("return !!document.querySelector('.backup-result')"), false, 'nothing was imported');
    const words = (await app.invoke('vocabulary_list', { filter: null })).ok;
    assert.deepEqual(words.map((w) => w.id), [word.id], 'the notebook still holds its word');
    const notes = (await app.invoke('notes_list', { query: null })).ok;
    assert.deepEqual(notes.map((n) => n.title), ['Market list']);
  });

  test('merging a backup of the same notebook counts the answers already here, not as problems', async () => {
    const attempts = JSON.parse(await readFile(exported(), 'utf8')).reviewHistory.filter((r) => r.attemptId).length;
    assert.equal(attempts, 17);
    const result = await mergeBackup('Choose a backup', exported());
    assert.match(result, /Backup merged/);
    assert.match(result, /17 review answers were already here/);
    assert.match(result, /Everything was restored without problems\./);
    assert.doesNotMatch(result, /\d+ problems?/i);
    assert.doesNotMatch(result, /Skipped a duplicate review attempt/);
    assert.equal(await app.execute("return !!document.querySelector('.backup-problems')"), false);
    await settledScreenshot(app, 'ui-review-backup-merge-en');
  });

  test('real problems stay listed, each text once with its count', async () => {
    const document = JSON.parse(await readFile(exported(), 'utf8'));
    for (let i = 0; i < 3; i++) document.notes.push({ ...document.notes[0], id: ' ', title: `No id ${i}` });
    const broken = path.join(files, 'three-notes-without-id.json');
    await writeFile(broken, JSON.stringify(document));
    const result = await mergeBackup('Choose a backup', broken);
    assert.match(result, /17 review answers were already here/);
    assert.match(await textOf(app, '.backup-problems'), /^3 problems\s+Skipped a note with no id\.\s*3 times\s*$/i);
  });

  test('with more answers already here than the problem list holds, the page says how many more were left out', async () => {
    // 52 more answers: the file holds 69, the native list stops after 50 lines and its closing one.
    for (let i = 16; i < 68; i++) {
      const input = { attemptId: `e2e-practice-${i}`, wordId: word.id, mode: 'practice', exerciseType: 'activeRecall', answer: 'sotib oldi' };
      assert.ok((await app.invoke('review_submit', { input })).ok, `practice answer ${i}`);
    }
    const file = path.join(files, 'sixty-nine-answers.json');
    assert.ok((await app.invoke('backup_export', { path: file })).ok, 'the backup is written');
    assert.equal(JSON.parse(await readFile(file, 'utf8')).reviewHistory.length, 69);
    const result = await mergeBackup('Choose a backup', file);
    assert.match(result, /At least 50 review answers were already here/);
    assert.match(result, /19 more review answers were skipped and are not listed\./);
    assert.doesNotMatch(result, /problem/i);
    assert.equal(await app.execute("return !!document.querySelector('.backup-problems')"), false);
  });
});

// What the Uzbek interface must not show of the native English texts.
const ENGLISH = [
  'Choose the meaning of', 'What does', 'mean?', 'Not yet', 'Compare your answer', 'Saved meaning', 'Answer:',
  'Type the meaning', 'It starts with', 'Not quite', 'Skipped a', 'review answers were already here', 'problem',
  'Backup merged', 'Everything was restored',
];

describe('in Uzbek', () => {
  test('the review card and its feedback read in Uzbek', async () => {
    await useLanguage('uz');
    const { card, feedback } = await answerWrongly({ screen: 'Takrorlash', hint: true, shoot: 'ui-review-backup-review-uz' });
    assert.match(card, /“bought” soʻzi nimani anglatadi\?/);
    assert.match(card, /“b” harfi bilan boshlanadi, 6 ta harfdan iborat\./);
    assert.match(feedback, /Notoʻgʻri/);
    assert.match(feedback, /Hali emas\. Javobingizni saqlangan maʼno bilan solishtiring/);
    assert.match(feedback, /Saqlangan maʼno: sotib oldi/);
    const text = await pageText();
    for (const phrase of ENGLISH) assert.ok(!text.includes(phrase), `the page still says "${phrase}"`);
    await resize(1280, 840);
    await settledScreenshot(app, 'ui-review-backup-review-uz-1280-feedback');
    await resize(900, 650);

    // The second try comes straight after (the session has one word); a right answer finishes it.
    await clickCss(app, '.feedback .button--primary');
    await waitForElement(app, '.review-card .badge', 'the guided card');
    await typeInto(app, '.review-card__field', 'sotib oldi');
    await press(ENTER);
    await waitForElement(app, '.feedback--correct', 'the feedback of the right answer');
    assert.match(await textOf(app, '.feedback'), /Toʻgʻri\. Siz uni muvaffaqiyatli esladingiz\./);
    await clickCss(app, '.feedback .button--primary');
    await waitForElement(app, '.review__summary', 'the session summary');
    await settledScreenshot(app, 'ui-review-backup-summary-uz');
    await resize(1280, 840);
    await settledScreenshot(app, 'ui-review-backup-summary-uz-1280');
    await resize(900, 650);
    await clickCss(app, '.review__summary .review__actions .button:not(.button--primary)');
  });

  test('the import result reads in Uzbek', async () => {
    const broken = path.join(files, 'three-notes-without-id.json');
    await goTo(app, 'Zaxira');
    await chooseBackup('Zaxirani tanlash', broken);
    await clickCss(app, '[data-action="replace"]');
    await waitForElement(app, '.backup-confirm');
    await app.execute("document.querySelector('.backup-confirm').scrollIntoView({ block: 'end' })");
    await settledScreenshot(app, 'ui-review-backup-replace-uz');
    await clickCss(app, '[data-action="replace-cancel"]');
    await app.execute("document.querySelector('.backup-inspection').scrollIntoView({ block: 'start' })");
    await settledScreenshot(app, 'ui-review-backup-inspect-uz');
    await clickCss(app, '[data-action="merge"]');
    await waitForElement(app, '.backup-result', 'the import result');
    const result = await textOf(app, '.backup-result');
    assert.match(result, /Zaxira qoʻshildi/);
    assert.match(result, /17 ta takrorlash javobi allaqachon bor edi/);
    assert.match(await textOf(app, '.backup-problems'), /^3 ta muammo\s+Identifikatori yoʻq yozuv oʻtkazib yuborildi\.\s*3 marta\s*$/i);
    const text = await pageText();
    for (const phrase of ENGLISH) assert.ok(!text.includes(phrase), `the page still says "${phrase}"`);
    await settledScreenshot(app, 'ui-review-backup-merge-uz');
    await resize(1280, 840);
    await settledScreenshot(app, 'ui-review-backup-merge-uz-1280');
    await resize(900, 650);
  });
});
