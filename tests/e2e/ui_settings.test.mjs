// Settings changed in the interface survive a restart; the dashboard shows today's writing.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
 clickCss, goTo, restart, textOf, waitForElement, waitForInterface, settledScreenshot,
} from './workspace.mjs';

let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
});

async function setting(key) {
  return (await app.invoke('settings_get')).ok[key];
}

describe('settings', () => {
  test('choices made on the settings screen are there after a restart', async () => {
    await goTo(app, 'Settings');
    await waitForElement(app, 'select[aria-label="Editor font"]');
    await app.execute(
      `const select = document.querySelector('select[aria-label="Editor font"]');
       select.value = 'sans';
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await waitFor(async () => (await setting('editorFontFamily')) === 'sans', { message: 'the editor font' });
    await app.execute(`document.querySelector('input[aria-label="Check spelling"]').click();`);
    await waitFor(async () => (await setting('spellcheckEnabled')) === false, { message: 'the spelling switch' });
    await app.execute(
      `const input = document.querySelector('input[aria-label="Autosave delay"]');
       const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
       setter.call(input, '2500');
       input.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    await app.execute(
      `document.querySelector('input[aria-label="Autosave delay"]').dispatchEvent(new FocusEvent('focusout', { bubbles: true }));`,
    );
    await waitFor(async () => (await setting('autosaveIntervalMs')) === 2500, { message: 'the autosave delay' });
    await waitForElement(app, '.storage');
    await settledScreenshot(app, 'ui-settings');

    app = await restart(app);
    await waitForInterface(app);
    const { ok } = await app.invoke('settings_get');
    assert.equal(ok.editorFontFamily, 'sans');
    assert.equal(ok.spellcheckEnabled, false);
    assert.equal(ok.autosaveIntervalMs, 2500);
    await goTo(app, 'Settings');
    await waitForElement(app, 'select[aria-label="Editor font"]');
    assert.equal(await app.execute('return document.querySelector(\'select[aria-label="Editor font"]\').value'), 'sans');
    assert.equal(await app.execute('return document.querySelector(\'input[aria-label="Check spelling"]\').checked'), false);
  });

  test('the dashboard counts the words written today', async () => {
    const { ok: note } = await app.invoke('notes_create', { input: { title: 'Warm-up' } });
    const today = await app.execute(
      'const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;',
    );
    await app.invoke('notes_save', { id: note.id, patch: { contentHtml: '<p>one two three four</p>' }, day: today });
    await goTo(app, 'Notes');
    await goTo(app, 'Today');
    await waitFor(async () => (await textOf(app, '.figure'))?.includes('4'), { message: 'the words of today' });
    assert.match(await textOf(app, '.figure'), /Written today\s+4\s+words/);
    await waitForElement(app, '.chart');
    await settledScreenshot(app, 'ui-dashboard');
  });
});
