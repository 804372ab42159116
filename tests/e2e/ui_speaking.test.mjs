// The speaking studio in the real window against a fake AI model service: the AI key entered
// (and never shown back), a typed turn corrected beside it, a turn recorded with WebKit's mock
// microphone and transcribed into the answer box, the session ended with its assessment, a
// suggested word taken into the notebook, and the session list's rename and delete.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { AI_KEY, TRANSCRIPT, startAiModelServer } from './studio_fakes.mjs';
import {
  clickCss, clickText, goTo, settledScreenshot, textOf, typeInto, waitForElement, waitForInterface, waitForNotice,
} from './workspace.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let app;
let ai;
before(async () => {
  ai = await startAiModelServer();
  app = await startApp({ env: { TESSAVOL_E2E_AI_MODEL_URL: ai.url } });
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  await ai?.stop();
});

async function currentSession() {
  const { ok: sessions } = await app.invoke('speaking_list_sessions', {});
  return (await app.invoke('speaking_get_session', { sessionId: sessions[0].id })).ok;
}

describe('speaking studio', () => {
  test('the AI key is asked for when missing, stored, and only shown masked', async () => {
    await goTo(app, 'Speaking');
    await waitForElement(app, '.studio__key-banner');
    await settledScreenshot(app, 'ui-studio-start');
    await clickText(app, '.studio__key-banner button', 'Add key');
    await typeInto(app, '.studio__key-banner input[type="password"]', `${AI_KEY}\uE007`);
    // The page only ever receives the masked form; the model server checks the key itself.
    const masked = `${'\u2022'.repeat(8)}${AI_KEY.slice(-4)}`;
    await waitFor(async () => (await app.invoke('settings_get')).ok.geminiApiKey === masked, { message: 'the stored key' });
    await waitFor(async () => !(await app.execute("return !!document.querySelector('.studio__key-banner')")), { message: 'the banner to go' });
    await clickText(app, '.studio__header button', 'Teacher settings');
    await waitForElement(app, '.teacher-settings .ai-key__value');
    assert.equal(await textOf(app, '.teacher-settings .ai-key__value'), '••••••••7Q2Z');
    const shown = await app.execute(
      "return document.body.innerText + [...document.querySelectorAll('input, textarea')].map((e) => e.value).join(' ');",
    );
    assert.ok(!shown.includes(AI_KEY), 'the key is nowhere on the page');
    await typeInto(app, 'input[aria-label="Interests"]', 'football, cooking\uE007');
    await waitFor(async () => (await app.invoke('settings_get')).ok.learnerInterests === 'football, cooking', { message: 'the interests' });
    await clickCss(app, '.teacher-settings__head button');
  });

  test('a typed turn is corrected beside it and a recorded turn is transcribed and sent', async () => {
    await clickCss(app, '.mode-card[data-mode="part1"]');
    await typeInto(app, 'input[name="scenario"]', 'a Saturday at the market');
    await clickCss(app, '.studio-start__go');
    await waitForElement(app, '.conversation');

    await typeInto(app, 'textarea[aria-label="Your answer"]', 'Yesterday I goed to the market.\uE007');
    await waitForElement(app, '.turn--learner .correction', 'the correction');
    assert.match(await textOf(app, '.turn--learner .turn__corrections'), /I goed\s*→\s*I went/);
    assert.match(await textOf(app, '.turn--teacher'), /What did you buy at the market\?/);

    await clickCss(app, '.composer__mic[aria-label="Record"]');
    await waitForElement(app, '.composer__mic--on', 'the recording to start');
    await waitForElement(app, '.composer__meter', 'the level meter');
    await sleep(1500);
    await clickCss(app, '.composer__mic[aria-label="Stop recording"]');
    await waitFor(
      async () => (await app.execute("return document.querySelector('textarea[aria-label=\"Your answer\"]').value")) === TRANSCRIPT,
      { message: 'the transcript in the answer box' },
    );
    await waitForElement(app, '.composer__attachment', 'the attached recording');
    const transcription = ai.requests.find((r) => JSON.stringify(r.body).includes('inline_data'));
    const audio = transcription.body.contents[0].parts[1].inline_data;
    assert.match(audio.mime_type, /^audio\//);
    assert.ok(Buffer.from(audio.data, 'base64').length > 0, 'the recording carries sound');
    await clickCss(app, '.composer__send');
    await waitFor(async () => (await app.execute("return document.querySelectorAll('.turn--learner').length")) === 2, { message: 'the second turn' });
    await waitFor(async () => (await app.execute("return document.querySelectorAll('.turn--teacher').length")) === 2, { message: 'the second answer' });
    const session = await currentSession();
    const learner = session.messages.filter((m) => m.role === 'user');
    assert.equal(learner[1].content, TRANSCRIPT);
    assert.ok(learner[1].audioPath, 'the recorded turn keeps its recording');
    assert.equal(learner[0].audioPath, null);
    await settledScreenshot(app, 'ui-studio-conversation');
  });

  test('a turn the teacher could not answer is marked, and its notice goes once a later turn is answered', async () => {
    const answers = () => app.execute("return document.querySelectorAll('.turn--teacher').length");
    const answered = await answers();
    ai.failTurns(true);
    try {
      await typeInto(app, 'textarea[aria-label="Your answer"]', 'My sister like apples.\uE007');
      await waitForNotice(app, 'The online service is not answering right now.');
      await waitForElement(app, '.turn__unanswered', 'the unanswered mark');
    } finally {
      ai.failTurns(false);
    }
    assert.equal(await textOf(app, '.turn__unanswered'), 'No answer yet: the teacher will answer it with your next message');
    await settledScreenshot(app, 'ui-studio-unanswered');

    const asked = ai.requests.length;
    await typeInto(app, 'textarea[aria-label="Your answer"]', 'She eats one every day.\uE007');
    await waitFor(async () => (await answers()) === answered + 1, { message: 'the answer' });
    assert.equal(await app.execute("return document.querySelectorAll('.notice--failure').length"), 0, 'the failure notice is gone');
    assert.equal(await app.execute("return document.querySelectorAll('.turn__unanswered').length"), 0, 'no turn is left unanswered');
    // The turn that failed went to the teacher with the next one.
    const turn = ai.requests.slice(asked).find((r) => JSON.stringify(r.body).includes('She eats one every day.'));
    assert.match(JSON.stringify(turn.body.contents.at(-1)), /My sister like apples\.\\nShe eats one every day\./);
  });

  test('ending the session shows its assessment and a suggested word goes into the notebook', async () => {
    await clickCss(app, '.conversation__end');
    await waitForElement(app, '.assessment', 'the assessment');
    assert.match(await textOf(app, '.assessment'), /Level B1/);
    assert.match(await textOf(app, '.assessment'), /A friendly chat about the market and family\./);
    await clickCss(app, '.suggestion[data-word="bargain"] .suggestion__add');
    await waitForElement(app, '.suggestion[data-word="bargain"] .suggestion__taken', 'the word marked taken');
    // The notice of the word taken stacks below the conversation, not over the assessment: scrolled
    // to its end, the assessment's last line shows above the notice.
    await waitForNotice(app, '“bargain” is in your notebook');
    const place = await waitFor(
      () => app.execute(
        `const list = document.querySelector('.conversation__scroll');
         list.scrollTop = list.scrollHeight;
         const scroll = list.getBoundingClientRect();
         const notices = document.querySelector('.notices').getBoundingClientRect();
         const last = document.querySelector('.assessment__again').getBoundingClientRect();
         const place = { scroll: scroll.bottom, notices: notices.top, last: last.bottom };
         return notices.height > 0 && scroll.bottom <= notices.top && place;`,
      ),
      { message: 'the conversation clear of the notice' },
    );
    assert.ok(place.last <= place.scroll, `the last line ends at ${place.last}, the conversation at ${place.scroll}`);
    const { ok: word } = await app.invoke('vocabulary_find_by_word', { word: 'bargain' });
    assert.equal(word.example, 'I found a real bargain at the market.');
    const session = await currentSession();
    assert.equal(session.suggestions.find((s) => s.word === 'bargain').added, true);
    assert.equal(session.suggestions.find((s) => s.word === 'stall').added, false);
    await sleep(300);
    await app.execute("document.querySelector('.assessment').scrollIntoView({ block: 'start' });");
    await settledScreenshot(app, 'ui-studio-assessment');
  });

  test('sessions are renamed and deleted from the list, deletion only after confirming', async () => {
    await app.invoke('speaking_start_session', { mode: 'shadowing', scenarioId: null });
    await goTo(app, 'Today');
    await goTo(app, 'Speaking');
    await waitFor(async () => (await app.execute("return document.querySelectorAll('.session-item').length")) === 2, { message: 'two sessions' });

    await app.execute("document.querySelectorAll('.session-item__more')[1].click();");
    await clickText(app, '.popover__item', 'Rename');
    await app.execute(
      `const input = document.querySelector('.session-item--editing input');
       const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       setter.call(input, '  Market day  ');
       input.dispatchEvent(new Event('input', { bubbles: true }));
       input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`,
    );
    await waitFor(async () => (await currentSessionTitles()).includes('Market day'), { message: 'the new title' });

    await app.execute("document.querySelectorAll('.session-item__more')[0].click();");
    await clickText(app, '.popover__item', 'Delete');
    await waitForElement(app, '.session-item__confirm');
    assert.equal((await app.invoke('speaking_list_sessions', {})).ok.length, 2, 'nothing is deleted before confirming');
    await settledScreenshot(app, 'ui-studio-delete');
    await clickText(app, '.session-item__confirm button', 'Delete session');
    await waitFor(async () => (await app.invoke('speaking_list_sessions', {})).ok.length === 1, { message: 'the deletion' });
    assert.deepEqual(await currentSessionTitles(), ['Market day']);
    assert.equal(await app.execute("return document.querySelectorAll('.session-item').length"), 1);
  });
});

async function currentSessionTitles() {
  return (await app.invoke('speaking_list_sessions', {})).ok.map((s) => s.title);
}
