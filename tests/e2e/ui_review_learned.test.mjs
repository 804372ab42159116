// Review without the AI answer review, as a learner meets it: production can't be practised, so a
// word recognised and recalled well rests until it is due. A word answered rightly past the
// thresholds leaves the Review badge and "Start another session", a word already past them is
// never offered until it is due, and a weak word stays. The words come in through a backup.
// Last, words saved afresh are practised on the cards the window serves until the badge falls.
// Screenshots at 900×650 go to artifacts/.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerReviewCardRightly, clickCss, currentReviewCard, exportBackup, goTo, invokeOk,
  replaceNotebook as replaceNotebookIn, settledScreenshot, textOf, waitForElement, waitForInterface,
} from './workspace.mjs';

const DAY = 86_400_000;
const HOUR = 3_600_000;

// Evidences as recognition, recall, production; production stays 0 throughout.
// lantern: due now; one right answer takes its interval from 8 to 23 days with recall 92.
// orchard: learned a month ago and due in ten days.
// harbour: due now and recalled poorly: a right answer leaves its recall at 22.
const WORDS = [
  { word: 'lantern', translation: 'fonus', status: 'learning', evidence: [80, 80, 0], ease: 2.8, interval: 8, repetitions: 2, due: -HOUR },
  { word: 'orchard', translation: 'olma bogʻi', status: 'learned', evidence: [90, 90, 0], ease: 3.0, interval: 30, repetitions: 5, due: 10 * DAY },
  { word: 'harbour', translation: 'bandargoh', status: 'learning', evidence: [40, 10, 0], ease: 2.5, interval: 1, repetitions: 1, due: -HOUR },
];

let app;
let files;
before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-review-learned-'));
  app = await startApp();
  await waitForInterface(app);
  await app.command('POST', '/window/rect', { width: 900, height: 650 });
  for (const { word, translation } of WORDS) await invokeOk(app, 'vocabulary_save', { input: { word, translation } });
  await replaceNotebook((item) => {
    const { status, evidence: [recognition, recall, production], ease, interval, repetitions, due } = WORDS.find((w) => w.word === item.word);
    Object.assign(item, {
      status, recognitionEvidence: recognition, recallEvidence: recall, productionEvidence: production,
      reviewEase: ease, reviewIntervalDays: interval, reviewRepetitions: repetitions, dueAt: Date.now() + due,
    });
  });
});
after(async () => {
  await app?.stop();
  await rm(files, { recursive: true, force: true });
});

const replaceNotebook = (change) => replaceNotebookIn(app, path.join(files, 'notebook.json'), change);

// The number on the Review badge of the sidebar; 0 when it shows none.
async function badge() {
  const text = await textOf(app, '.sidebar__item[title="Review"] .sidebar__badge');
  return text === null ? 0 : Number(text);
}

async function waitForBadge(count) {
  await waitFor(async () => (await badge()) === count, { message: `the Review badge at ${count}` });
}

// Opens the review screen afresh, so that the badge and the due line are read again.
async function openReview() {
  await goTo(app, 'Today');
  await goTo(app, 'Review');
  await waitForElement(app, '.review__start', 'the session setup');
}

// Answers every card of the session rightly, going on with Next, and answers the cards seen.
async function answerSession(words = WORDS) {
  const seen = [];
  for (;;) {
    if (await app.execute("return !!document.querySelector('.review__summary')")) return seen;
    const card = await currentReviewCard(app, words);
    seen.push({ word: card.word.word, type: card.type });
    assert.match(card.progress, new RegExp(`^${seen.length} of `));
    await answerReviewCardRightly(app, card);
  }
}

const wordsOf = (seen) => seen.map(({ word }) => word).sort();

describe('review without the AI answer review', () => {
  test('a word answered past the thresholds leaves the badge and the next session', async () => {
    await openReview();
    // orchard rests: recognition and recall are strong and it is not due.
    await waitForBadge(2);
    assert.match(await textOf(app, '.review__due'), /2 words need review/);
    await clickCss(app, '.review__start');
    const first = await answerSession();
    assert.deepEqual(wordsOf(first), ['harbour', 'lantern']);
    assert.ok(first.every(({ type }) => type === 'activeRecall'));
    assert.match(await textOf(app, '.review__summary'), /2 of 2 answered well/);

    // lantern is learned and due in 23 days; harbour is still weak.
    await waitForBadge(1);
    await settledScreenshot(app, 'ui-review-learned-summary');
    const backup = await exportBackup(app, path.join(files, 'after.json'));
    const lantern = backup.vocabulary.find((item) => item.word === 'lantern');
    assert.equal(lantern.status, 'learned');
    assert.equal(lantern.reviewIntervalDays, 23);
    assert.equal(lantern.productionEvidence, 0, 'production stays as stored');

    await clickCss(app, '.review__summary .review__actions .button--primary');
    const again = await currentReviewCard(app, WORDS);
    assert.equal(again.word.word, 'harbour');
    assert.equal(again.progress, '1 of 1');
    await settledScreenshot(app, 'ui-review-learned-another-session');
  });

  test('a rested word comes back once it is due', async () => {
    await clickCss(app, '.screen__header .button--ghost');
    await replaceNotebook((item) => {
      if (item.word === 'orchard') item.dueAt = Date.now() - HOUR;
    });
    await openReview();
    await waitForBadge(2);
    await clickCss(app, '.review__start');
    const seen = await answerSession();
    assert.deepEqual(wordsOf(seen), ['harbour', 'orchard']);
    await waitForBadge(1);
  });

  // Nothing is set by hand: three words are saved as a learner saves them and practised session
  // after session on whatever cards come. Each right answer also lifts what is easier than the
  // card, so after seven sessions recognition and recall stand at 48 and the words rest.
  test('words practised on the cards served leave the badge after seven sessions', async () => {
    await goTo(app, 'Today');
    const ids = (await invokeOk(app, 'vocabulary_list', {})).map((item) => item.id);
    await invokeOk(app, 'vocabulary_delete_many', { ids });
    const fresh = [
      { word: 'kettle', translation: 'choynak' },
      { word: 'pillow', translation: 'yostiq' },
      { word: 'ladder', translation: 'narvon' },
    ];
    for (const { word, translation } of fresh) await invokeOk(app, 'vocabulary_save', { input: { word, translation } });
    await openReview();
    await waitForBadge(3);
    await clickCss(app, '.review__start');

    const kinds = [];
    for (let session = 1; session <= 7; session += 1) {
      const seen = await answerSession(fresh);
      assert.deepEqual(wordsOf(seen), ['kettle', 'ladder', 'pillow'], `session ${session}`);
      kinds.push([...new Set(seen.map(({ type }) => type))].join());
      assert.match(await textOf(app, '.review__summary'), /3 of 3 answered well/);
      await waitForBadge(session < 7 ? 3 : 0);
      if (session < 7) {
        await clickCss(app, '.review__summary .review__actions .button--primary');
        await waitForElement(app, '.review-card', `the first card of session ${session + 1}`);
      }
    }
    assert.deepEqual(kinds, [
      'recognition', 'recognition', 'recognition', 'activeRecall', 'activeRecall', 'activeRecall', 'activeRecall',
    ]);
    await settledScreenshot(app, 'ui-review-learned-practised');

    const backup = await exportBackup(app, path.join(files, 'practised.json'));
    for (const item of backup.vocabulary) {
      assert.deepEqual(
        [item.recognitionEvidence, item.recallEvidence, item.status],
        [48, 48, 'learning'],
        `${item.word} after seven right answers`,
      );
    }
    await clickCss(app, '.review__summary .review__actions .button--primary');
    await waitForElement(app, '.review__empty', 'nothing left to review');
  });
});
