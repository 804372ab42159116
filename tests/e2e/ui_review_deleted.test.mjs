// A review of words chosen in the notebook, with one of them deleted from the review's own "Add a
// meaning" editor: the summary counts its card as skipped, and "Start another session" starts
// with the words still there, without a notice that a word could not be found. With every chosen
// word deleted, it opens the session set-up. Screenshots go to artifacts/.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerReviewCardRightly, clickCss, currentReviewCard, goTo, invokeOk, settledScreenshot, textOf, waitForCardAfter, waitForElement,
  waitForInterface,
} from './workspace.mjs';

// thicket and quarry have no meaning: nothing here can check their cards, which offer "Add a
// meaning".
const WORDS = [
  { word: 'thicket' },
  { word: 'harbour', translation: 'bandargoh' },
  { word: 'lantern', translation: 'fonus' },
  { word: 'quarry' },
];

let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
  await app.command('POST', '/window/rect', { width: 1100, height: 760 });
  for (const { word, translation } of WORDS) await invokeOk(app, 'vocabulary_save', { input: { word, translation } });
});
after(async () => {
  await app?.stop();
});

const gone = (css) => waitFor(() => app.execute('return !document.querySelector(arguments[0])', css), { message: `${css} to go` });
const notices = () => app.execute("return document.querySelector('.notices')?.textContent ?? ''");

/** Chooses the words in the notebook by their boxes and starts a review of them. */
async function reviewChosen(words) {
  await goTo(app, 'Vocabulary');
  for (const word of words) await clickCss(app, `.word-row[data-word="${word}"] .word-row__check`);
  await waitFor(async () => (await textOf(app, '.word-list__selected')) === `${words.length} selected`, { message: 'the chosen words' });
  await clickCss(app, `.word-list__selection .button[title="Review the selected words now"]`);
}

/** Deletes the word of the card shown through the card's "Add a meaning" editor, and waits for the
 *  next card or the summary. */
async function deleteThroughAddMeaning({ word: { word }, progress }) {
  await clickCss(app, '.review-card [data-action="add-meaning"]');
  await waitFor(() => app.execute("return document.querySelector('.review-screen__editor .word-editor__word')?.value === arguments[0]", word), {
    message: `${word} in the editor over the session`,
  });
  await clickCss(app, '.review-screen__editor .icon-button[aria-label="Delete word"]');
  await waitForElement(app, '.review-screen__editor .word-editor__confirm');
  await clickCss(app, '.review-screen__editor .word-editor__confirm .button--danger-solid');
  await gone('.review-screen__editor');
  await waitForCardAfter(app, progress);
}

/** Goes through the session: the deleted words' cards by their editor, the rest answered. */
async function goThrough(deleted) {
  while (await app.execute("return !document.querySelector('.review__summary')")) {
    const card = await currentReviewCard(app, WORDS);
    if (deleted.includes(card.word.word)) await deleteThroughAddMeaning(card);
    else await answerReviewCardRightly(app, card);
  }
}

describe('a word deleted during a review of chosen words', () => {
  test('its card counts as skipped, and "Start another session" starts with the rest', async () => {
    await reviewChosen(['thicket', 'harbour']);
    await goThrough(['thicket']);
    assert.match(await textOf(app, '.review__skipped'), /^1\s+Skipped$/);
    await settledScreenshot(app, 'ui-review-deleted-summary');
    assert.equal((await invokeOk(app, 'vocabulary_find_by_word', { word: 'thicket' })), null, 'thicket was deleted');

    await clickCss(app, '.review__summary .review__actions .button--primary');
    const card = await currentReviewCard(app, WORDS);
    assert.equal(card.word.word, 'harbour');
    assert.equal(card.progress, '1 of 1');
    assert.doesNotMatch(await notices(), /could not be found/);
    await answerReviewCardRightly(app, card);
    await waitForElement(app, '.review__summary', 'the second summary');
    assert.equal(await app.execute("return document.querySelector('.review__skipped')"), null, 'nothing was skipped this time');
    await clickCss(app, '.review__summary .review__actions .button:not(.button--primary)');
  });

  test('with every chosen word deleted, "Start another session" opens the set-up', async () => {
    await reviewChosen(['quarry']);
    await goThrough(['quarry']);
    assert.match(await textOf(app, '.review__skipped'), /^1\s+Skipped$/);
    await clickCss(app, '.review__summary .review__actions .button--primary');
    await waitForElement(app, '.review__setup', 'the session set-up');
    assert.doesNotMatch(await notices(), /could not be found/);
    await settledScreenshot(app, 'ui-review-deleted-setup');
  });
});
