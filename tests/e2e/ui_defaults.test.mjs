// Safe defaults in the real window: a destructive confirmation starts on Cancel, so Enter keeps
// the note or the words; the speaking studio without an AI key waits for the key instead of
// taking turns nobody answers; the account heading follows its tab; the status labels in the
// light theme (screenshot).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickCss, goTo, invokeOk, settledScreenshot, textOf, waitForElement, waitForInterface } from './workspace.mjs';

const ENTER = '\uE007';
let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
});

const ok = (command, args) => invokeOk(app, command, args);

// Presses a key on whatever has the focus, as the learner's keyboard does.
function press(key) {
  return app.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
  });
}

const focusedText = () => app.execute('return document.activeElement?.innerText ?? null');
const gone = (css) => waitFor(() => app.execute('return !document.querySelector(arguments[0])', css), { message: `${css} to close` });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for a confirmation under css, checks that Cancel has the focus, and presses Enter.
async function enterOnConfirmation(css, screenshot) {
  await waitForElement(app, css);
  await waitFor(async () => (await focusedText()) === 'Cancel', { message: 'the focus on Cancel' });
  if (screenshot) await settledScreenshot(app, screenshot);
  await press(ENTER);
  await gone(css);
  await sleep(800); // a deletion would have reached the database by now
}

describe('destructive confirmations', () => {
  test('Enter on the note delete confirmation keeps the note', async () => {
    const note = await ok('notes_create', { input: { title: 'Keep this note', contentHtml: '<p>Still here.</p>' } });
    await goTo(app, 'Notes');
    await waitFor(() => app.execute('return [...document.querySelectorAll(".note-card")].some((c) => c.innerText.includes("Keep this note"))'), {
      message: 'the note in the list',
    });
    await app.click(await app.find('.note-card'));
    await clickCss(app, '[aria-label="More actions"]');
    await clickCss(app, '.note-actions .popover__item--danger');
    await enterOnConfirmation('.note-actions__confirm', 'ui-defaults-note-delete');
    assert.equal((await ok('notes_get', { id: note.id })).title, 'Keep this note');
  });

  test('Enter on the word delete confirmations keeps the words', async () => {
    for (const word of ['harbour', 'lantern']) await ok('vocabulary_save', { input: { word, translation: 'x', noGroup: true } });
    await goTo(app, 'Vocabulary');
    await clickCss(app, '.word-row[data-word="harbour"]');
    await clickCss(app, '[aria-label="Delete word"]');
    await enterOnConfirmation('.word-editor__confirm');
    await clickCss(app, '[aria-label="Close editor"]');

    await clickCss(app, '.word-row[data-word="harbour"] .word-row__check');
    await waitFor(async () => (await textOf(app, '.word-list__selected'))?.includes('1'), { message: 'one selected' });
    await clickCss(app, '.word-list__selection .button--danger');
    await waitForElement(app, '.word-list__selection.confirm');
    assert.equal(await textOf(app, '.word-list__selection .confirm__message'), 'Delete 1 word for good? Its review history goes with it.');
    await enterOnConfirmation('.word-list__selection.confirm');
    const left = await ok('vocabulary_page', { filter: { sort: 'alphabetical' } });
    assert.deepEqual(left.items.map((item) => item.word), ['harbour', 'lantern']);
  });
});

describe('the speaking studio without an AI key', () => {
  test('the composer waits for the key, and its button puts the focus in the key field', async () => {
    await goTo(app, 'Speaking');
    await clickCss(app, '.mode-card[data-mode="conversation"]');
    await clickCss(app, '.studio-start__go');
    await waitForElement(app, '.composer__no-key');
    assert.equal(await app.execute('return document.querySelector(".composer__text").disabled'), true);
    assert.equal(await app.execute('return document.querySelector(".composer__send").disabled'), true);
    // The session is named after its mode once, not "Free conversation / Free conversation".
    assert.equal(await app.execute('return document.querySelector(".conversation__head > div").innerText.trim()'), 'Free conversation');
    // Notices stack above the composer: none can cover Send.
    assert.ok(
      await app.execute(`const corner = document.querySelector('.notices').getBoundingClientRect();
        return corner.bottom <= document.querySelector('.composer').getBoundingClientRect().top;`),
      'the notice corner sits above the composer',
    );
    await settledScreenshot(app, 'ui-defaults-studio-no-key');

    await clickCss(app, '.composer__no-key button');
    await waitFor(() => app.execute('return document.activeElement?.getAttribute("aria-label")').then((label) => label === 'Gemini API key'), {
      message: 'the focus in the key field',
    });
    const session = (await ok('speaking_list_sessions', {}))[0];
    assert.deepEqual((await ok('speaking_get_session', { sessionId: session.id })).messages, []);
  });
});

describe('the account screen', () => {
  test('its heading follows the tab', async () => {
    await clickCss(app, '.titlebar__account');
    await waitForElement(app, '.account__card');
    assert.equal(await textOf(app, '.account__card h1'), 'Sign in to Varnu');
    await app.click(await app.find('.account__card [role="tab"]:nth-child(2)'));
    await waitFor(async () => (await textOf(app, '.account__card h1')) === 'Create your account', { message: 'the sign-up heading' });
    await app.click(await app.find('.account__card [role="tab"]:nth-child(1)'));
    await waitFor(async () => (await textOf(app, '.account__card h1')) === 'Sign in to Varnu', { message: 'the sign-in heading' });
  });
});

describe('the light theme', () => {
  test('the status labels read clearly in the light theme (screenshot)', async () => {
    for (const [word, status] of [['thrive', 'new'], ['resilient', 'learning'], ['cope with', 'difficult'], ['solitary', 'learned']]) {
      await ok('vocabulary_save', { input: { word, translation: 'x', status, noGroup: true } });
    }
    await ok('settings_update', { patch: { theme: 'light' } });
    await app.command('POST', '/refresh', {});
    await waitForInterface(app);
    await goTo(app, 'Vocabulary');
    await waitForElement(app, '.word-row[data-word="solitary"] .status-pill--learned');
    await waitFor(() => app.execute('return document.documentElement.dataset.theme === "light"'), { message: 'the light theme' });
    await settledScreenshot(app, 'ui-defaults-status-labels-light');
  });
});
