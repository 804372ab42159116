// Nothing a learner types is lost: steady typing in a note is saved while it goes on (a kill of
// the program loses only the last moments).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';
import { clickCss, goTo, invokeOk, killAndRestart, typeInto, waitForElement, waitForInterface } from './workspace.mjs';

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
