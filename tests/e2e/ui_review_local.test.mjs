// A review session without the AI answer review, as a learner at B1 meets it: words whose
// evidences would call for a translation or a sentence get cards checked on this computer, a
// word without a meaning is told at once that nothing here can check its card, with the focus on
// "Add a meaning", and can be skipped with a click (Try again can't help there) and the next card
// shows, the summary counts the skipped card apart, "Add a meaning" opens the word's editor
// over the session, which goes on with a card from the new meaning, and "Start this word over"
// asks first. Screenshots at 900×650 go to artifacts/.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerReviewCardRightly, clickCss, currentReviewCard, exportBackup, goTo, invokeOk, replaceNotebook, settledScreenshot, textOf, typeInto, waitForElement,
  waitForInterface, waitForNotice,
} from './workspace.mjs';

// With the AI answer review, at B1 each word with a meaning would get a card only it can check:
// harbour a translation (recall below 75), the others a sentence (production 35 or more; whisper
// and orchard stand where B2 and C1 learners get the usage cards). meadow has neither meaning nor
// example, so it gets a sentence either way; its weakest evidence puts it first in the session.
const WORDS = [
  { word: 'meadow', evidence: [30, 80, 0], local: 'sentenceProduction' },
  { word: 'harbour', translation: 'bandargoh', evidence: [60, 60, 10], local: 'activeRecall' },
  { word: 'lantern', translation: 'fonus', example: 'She lit the lantern at dusk.', evidence: [60, 80, 40], local: 'fillBlank' },
  { word: 'whisper', translation: 'pichirlamoq', example: 'Please whisper the answer.', evidence: [60, 80, 60], local: 'fillBlank' },
  { word: 'orchard', translation: 'olma bogʻi', evidence: [60, 80, 80], local: 'activeRecall' },
];

let app;
let files;
before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-review-local-'));
  app = await startApp();
  await waitForInterface(app);
  await app.command('POST', '/window/rect', { width: 900, height: 650 });
  await invokeOk(app, 'settings_update', { patch: { learnerCefrLevel: 'B1' } });
  for (const { word, translation, example } of WORDS) await invokeOk(app, 'vocabulary_save', { input: { word, translation, example } });
  // The evidences come in through a backup of the same notebook.
  await replaceNotebook(app, path.join(files, 'evidences.json'), (item) => {
    const { evidence: [recognition, recall, production], translation = null } = WORDS.find((w) => w.word === item.word);
    Object.assign(item, { recognitionEvidence: recognition, recallEvidence: recall, productionEvidence: production, translation, definition: null });
  });
});
after(async () => {
  await app?.stop();
  await rm(files, { recursive: true, force: true });
});

// Presses a key on whatever has the keyboard focus, as a learner would.
function press(key) {
  return app.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
  });
}
const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const gone = (css) => waitFor(() => app.execute('return !document.querySelector(arguments[0])', css), { message: `${css} to go` });
const MEADOW_MEANING = 'yaylov';

// A sentence that nothing can check here: the card says so before anything is typed and offers a
// way on. The word has no meaning, so the notice points to "Add a meaning", which has the focus;
// no exercise here would take it.
const focusOnAddMeaning = () =>
  waitFor(() => app.execute("return document.activeElement?.dataset.action === 'add-meaning'"), { message: 'the focus on Add a meaning' });
async function meetUncheckable() {
  const notice = await waitForNotice(app, 'AI review is not set up');
  assert.match(notice, /Give the word a meaning with “Add a meaning”/);
  assert.doesNotMatch(notice, /can still use the exercises/);
  assert.doesNotMatch(notice, /Try again/, 'trying again cannot help without the AI review');
  await waitForElement(app, '.review-card [data-action="skip"]', 'the Skip button');
  await focusOnAddMeaning();
  assert.equal(await app.execute("return document.querySelector('.review-card__field').value"), '', 'nothing was typed');
  assert.equal(await app.execute("return !!document.querySelector('.review-card .feedback')"), false, 'no grade was shown');
}

describe('review without the AI answer review', () => {
  test('every word with a meaning gets a card checked here, and a word without one is skipped', async () => {
    await goTo(app, 'Review');
    await clickCss(app, '.review__start');

    const first = await currentReviewCard(app, WORDS);
    assert.equal(first.word.word, 'meadow');
    assert.equal(first.type, 'sentenceProduction');
    assert.equal(first.progress, '1 of 5');
    await meetUncheckable();
    assert.match(await textOf(app, '.review-card [data-action="add-meaning"]'), /Add a meaning/);
    await settledScreenshot(app, 'ui-review-local-skip');
    await clickCss(app, '.review-card [data-action="skip"]');
    await waitFor(async () => (await textOf(app, '.review-card__top .muted')) === '2 of 5', { message: 'the next card' });
    const notices = await app.execute("return document.querySelector('.notices')?.textContent ?? ''");
    assert.doesNotMatch(notices, /AI review is not set up/, 'the skipped card took its notice with it');

    const seen = [];
    for (let i = 0; i < 4; i++) {
      const card = await currentReviewCard(app, WORDS);
      seen.push(card.word.word);
      assert.equal(card.type, card.word.local, `the card of ${card.word.word}`);
      await answerReviewCardRightly(app, card);
    }
    assert.deepEqual(seen.sort(), ['harbour', 'lantern', 'orchard', 'whisper']);

    await waitForElement(app, '.review__summary', 'the session summary');
    assert.match(await textOf(app, '.review__summary'), /4 of 4 answered well/);
    assert.match(await textOf(app, '.review__skipped'), /^1\s+Skipped$/);
    await settledScreenshot(app, 'ui-review-local-summary');

    // The skipped card recorded nothing: meadow has no review answer and is still new.
    const backup = await exportBackup(app, path.join(files, 'after.json'));
    const meadow = backup.vocabulary.find((item) => item.word === 'meadow');
    assert.equal(meadow.status, 'new');
    assert.equal(backup.reviewHistory.filter((row) => row.vocabularyId === meadow.id).length, 0);
    assert.equal(backup.reviewHistory.length, 4);
  });

  test('"Add a meaning" keeps the session: the word comes back with a card from its new meaning', async () => {
    await clickCss(app, '.review__summary .review__actions .button--primary');
    const total = Number((await currentReviewCard(app, WORDS)).progress.split(' of ')[1]);
    for (;;) {
      const card = await currentReviewCard(app, WORDS);
      if (card.word.word === 'meadow') break;
      await answerReviewCardRightly(app, card);
    }
    const place = await textOf(app, '.review-card__top .muted');
    await meetUncheckable();

    // The editor opens over the session with the focus in the translation; Escape closes it and
    // the card is as it was, the sentence typed meanwhile still there and the focus on Add a meaning.
    await typeInto(app, '.review-card__field', 'We walked across the meadow at dawn.');
    await clickCss(app, '.review-card [data-action="add-meaning"]');
    await waitFor(() => app.execute("return document.querySelector('.review-screen__editor .word-editor__word')?.value === 'meadow'"), {
      message: 'meadow in the editor over the session',
    });
    await waitFor(() => app.execute("return document.activeElement?.getAttribute('aria-label') === 'Translation'"), { message: 'the focus in the translation' });
    await settledScreenshot(app, 'ui-review-local-add-meaning');
    await press(ESCAPE);
    await gone('.review-screen__editor');
    assert.equal(await textOf(app, '.review-card__top .muted'), place);
    assert.equal(await app.execute("return document.querySelector('.review-card__field').value"), 'We walked across the meadow at dawn.');
    await focusOnAddMeaning();

    // Enter opens it again. Saved with a meaning, the word gets a card that is checked here, in the
    // same place.
    await press(ENTER);
    await waitFor(() => app.execute("return document.activeElement?.getAttribute('aria-label') === 'Translation'"), { message: 'the focus in the translation' });
    await app.typeToFocused(MEADOW_MEANING);
    await clickCss(app, '.review-screen__editor .word-editor__save');
    await gone('.review-screen__editor');
    await waitForElement(app, '.review-card[data-type="activeRecall"]', "meadow's new card");
    assert.equal(await textOf(app, '.review-card__prompt'), 'What does “meadow” mean?');
    assert.equal(await textOf(app, '.review-card__top .muted'), place);
    assert.equal((await invokeOk(app, 'vocabulary_find_by_word', { word: 'meadow' })).translation, MEADOW_MEANING);
    await typeInto(app, '.review-card__field', MEADOW_MEANING);
    await press(ENTER);
    await waitForElement(app, '.feedback--correct', 'the right answer about meadow');
    await clickCss(app, '.feedback .button--primary');

    while (await app.execute("return !document.querySelector('.review__summary')")) await answerReviewCardRightly(app, await currentReviewCard(app, WORDS));
    assert.match(await textOf(app, '.review__summary'), new RegExp(`${total} of ${total} answered well`));
    assert.equal(await app.execute("return document.querySelector('.review__skipped')"), null, 'no card was skipped');
  });

  test('"Start this word over" asks first: Enter, Escape and Cancel keep the word', async () => {
    await clickCss(app, '.review__summary .review__actions .button:not(.button--primary)');
    await clickCss(app, '.review__setup .segmented--two [role="radio"]:nth-child(2)');
    await clickCss(app, '.review__start');
    const card = await currentReviewCard(app, WORDS);
    // A wrong answer in practice changes nothing about the word.
    await typeInto(app, '.review-card__field', 'something else');
    await press(ENTER);
    await waitForElement(app, '.feedback--incorrect', 'the wrong answer');
    const place = await textOf(app, '.review-card__top .muted');
    const { id, word } = await invokeOk(app, 'vocabulary_find_by_word', { word: card.word.word });
    const learning = async () => {
      const item = await invokeOk(app, 'vocabulary_get', { id });
      return [item.status, item.recognitionEvidence, item.recallEvidence, item.productionEvidence];
    };
    const before = await learning();
    assert.notDeepEqual(before.slice(1), [0, 0, 0], 'the word has some progress to lose');

    const ask = async () => {
      await clickCss(app, '.feedback [data-action="reset"]');
      await waitForElement(app, '.feedback .confirm');
      await waitFor(() => app.execute("return document.activeElement?.innerText === 'Cancel'"), { message: 'the focus on Cancel' });
    };
    await ask();
    assert.equal(await textOf(app, '.feedback .confirm__message'), `Start “${word}” over? Its progress so far is cleared and you learn it again as a new word.`);
    await settledScreenshot(app, 'ui-review-local-reset-confirm');
    for (const keep of [() => press(ENTER), () => press(ESCAPE), () => clickCss(app, '.feedback .confirm .button:not(.button--danger-solid)')]) {
      await keep();
      await gone('.feedback .confirm');
      await sleep(800); // a reset would have reached the database by now
      assert.deepEqual(await learning(), before);
      assert.equal(await textOf(app, '.review-card__top .muted'), place, 'the card stays');
      assert.ok(await app.execute("return !!document.querySelector('.feedback')"), 'its feedback stays');
      await ask();
    }

    await clickCss(app, '.feedback .confirm .button--danger-solid');
    await waitFor(async () => JSON.stringify(await learning()) === JSON.stringify(['new', 0, 0, 0]), { message: 'the word started over' });
    await waitForNotice(app, 'starts over as a new word');
  });
});
