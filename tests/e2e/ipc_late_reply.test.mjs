// A reply that comes after WebKit has let its script context go idle (a message dialog left
// open), followed by bursts of calls whose answers are the same text, must leave the program
// alive and every promise settled with its own answer.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';
import { pressReturnIn } from './workspace.mjs';

const ROUNDS = 3;
const HELD_MS = 12_000; // past WebKit's ten idle seconds
const BURST = 300;

let app;
before(async () => {
  app = await startApp();
  await app.command('POST', '/timeouts', { script: 60_000 });
});
after(async () => {
  await app?.stop();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Calls that answer {"ok":true} and {"ok":null}, with the interface language switched between
// them; answers how many settled with something else than expected.
function burst(calls, language) {
  return app.executeAsync(
    `const [calls, language, done] = arguments;
     const bridge = window.__TESSAVOL__;
     (async () => {
       let wrong = 0;
       for (let i = 0; i < calls; i++) {
         const pair = await Promise.all([
           bridge.invoke('plugin:window|is_visible'),
           bridge.invoke('plugin:event|unlisten', { event: 'no-such-event', id: i }),
         ]);
         if (pair[0] !== true || pair[1] !== null) wrong++;
         if (i % 50 === 0) {
           const settings = await bridge.invoke('settings_update', { patch: { uiLanguage: i % 100 ? language : 'en' } });
           if (typeof settings !== 'object') wrong++;
         }
       }
       return wrong;
     })().then(done, (error) => done('failed: ' + JSON.stringify(error)));`,
    calls,
    language,
  );
}

test('late replies and bursts of equal answers leave the program alive', async () => {
  for (let round = 0; round < ROUNDS; round++) {
    const title = `Held reply ${round}`;
    const held = app.invoke('plugin:dialog|message', { message: 'Kept open on purpose.', title });
    await pause(HELD_MS);
    await pressReturnIn(app, title);
    assert.deepEqual(await held, { ok: true }, `round ${round}: the held reply`);
    assert.equal(await burst(BURST, round % 2 ? 'uz' : 'en'), 0, `round ${round}: answers of the burst`);
  }
  assert.deepEqual(await app.invoke('plugin:app|name'), { ok: 'Varnu' });
});

test('the shell refusals still arrive as their plain text', async () => {
  assert.deepEqual(await app.invoke('no_such_command'), { err: 'Command no_such_command not found' });
  assert.deepEqual(await app.invoke('plugin:fs|read_file'), { err: 'Command plugin:fs|read_file not allowed by ACL' });
  const failed = await app.invoke('vocabulary_get', { id: 'missing' });
  assert.equal(failed.err?.code, 'NOT_FOUND');
});
