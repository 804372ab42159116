// Text contrast in the real window, as axe-core's color-contrast rule measures it: every screen and
// every state where the colours change (a review card with its hint, a wrong and a right answer;
// the word editor with each status; a notebook selection asking to delete; the dictionary panel
// and a translation failing offline; the backup replace confirmation; the account screen with an
// error; the speaking studio without a key; settings), in English and Uzbek, at the first window
// size (1280×840) and the smallest usual one (900×650). The online services point at a closed port
// on 127.0.0.1. Each theme has its own test file calling walkTheme.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import {
  answerFileDialog, clickCss, invokeOk, servicesOutOfReach, setWindowSize, waitForElement, waitForInterface,
} from './workspace.mjs';

const AXE = readFileSync(new URL('../../ui/node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const SIZES = [
  { width: 1280, height: 840 },
  { width: 900, height: 650 },
];
const LANGUAGES = [
  { language: 'en', name: 'English', chooseBackup: 'Choose a backup' },
  { language: 'uz', name: 'Uzbek', chooseBackup: 'Zaxirani tanlash' },
];
const ENTER = '\uE007';
const ESCAPE = '\uE00C';

// The sidebar's items by place, the same in either language.
const item = (group, n) => `.sidebar__group:nth-child(${group}) .sidebar__item:nth-child(${n})`;
const SCREEN = {
  dashboard: item(1, 1), notes: item(1, 2), reading: item(1, 3), vocabulary: item(1, 4), review: item(1, 5),
  speaking: item(1, 6), dictionary: item(1, 7), backup: item(2, 1), settings: item(2, 2),
};

// The texts axe-core finds below the contrast they need, each as "text": fg on bg at ratio.
async function contrastFaults(app) {
  // Entrance animations and hover transitions fade colours in: measure once they have ended.
  await waitFor(
    () => app.execute("return document.getAnimations().every((a) => a.effect?.getTiming().iterations === Infinity)"),
    { message: 'the animations to end' },
  );
  if (!(await app.execute("return typeof window.axe === 'object'"))) await app.execute(AXE);
  const answer = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     axe.run(document, { runOnly: { type: 'rule', values: ['color-contrast'] }, resultTypes: ['violations'] }).then(
       (result) => done(result.violations.flatMap((rule) => rule.nodes).map((node) => {
         const data = node.any[0]?.data ?? {};
         const element = document.querySelector(node.target[0]);
         const text = (element?.innerText || node.html).replace(/\\s+/g, ' ').trim().slice(0, 70);
         return '"' + text + '": ' + data.fgColor + ' on ' + data.bgColor + ' at ' + data.contrastRatio + ':1 (needs '
           + data.expectedContrastRatio + ') ' + node.target.join(' ');
       })),
       (error) => done({ error: String(error) }));`,
  );
  assert.ok(Array.isArray(answer), `axe-core failed: ${answer?.error}`);
  return answer;
}


// Presses keys on whatever has the focus, as a learner would.
async function press(app, keys) {
  const focused = Object.values(await app.command('GET', '/element/active'))[0];
  await app.type(focused, keys);
}

// Selects the start of the first line of the element matching css by dragging the mouse over it,
// as a learner selects words to translate.
async function dragOverStart(app, css) {
  const { x, y } = await app.execute(
    `const element = document.querySelector(arguments[0]);
     const box = element.getBoundingClientRect();
     return { x: Math.round(box.left) + 2, y: Math.round(box.top + parseFloat(getComputedStyle(element).lineHeight) / 2) };`,
    css,
  );
  const at = (left, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: left, y, duration });
  const actions = [at(x), { type: 'pointerDown', button: 0 }, at(x + 90, 150), { type: 'pointerUp', button: 0 }];
  await app.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await app.command('DELETE', '/actions');
}

const open = (app, screen) => clickCss(app, SCREEN[screen]);
const show = (app, css) => waitForElement(app, css);

// The states of one walk, in order: each brings the window into its state from the one before.
// Each is reached by reach(app, { chooseBackup, fixtures }).
const STATES = [
  ['dashboard', async (app) => { await open(app, 'dashboard'); await show(app, '.dashboard .figure'); }],
  ['notes', async (app) => {
    await open(app, 'notes');
    await clickCss(app, '.note-card');
    await waitFor(() => app.execute("return document.querySelector('.editor .prose')?.innerText.includes('river')"), { message: 'the note' });
  }],
  ['the translation of a selection, failing offline', async (app) => {
    await dragOverStart(app, '.editor .prose p');
    await clickCss(app, '.selection-bubble [aria-pressed]');
    await show(app, '.selection-bubble .translation__failure');
  }],
  ['reading', async (app) => { await open(app, 'reading'); await show(app, '.reading'); }],
  ['vocabulary', async (app) => { await open(app, 'vocabulary'); await show(app, '.word-row[data-word="solitary"]'); }],
  // The word is new: it ends as it was, so the editor closes without asking.
  ...['learning', 'difficult', 'learned', 'new'].map((status, i) => [`the word editor with the status ${status}`, async (app) => {
    if (i === 0) await clickCss(app, '.word-row[data-word="thrive"] .word-row__text');
    await clickCss(app, `.word-editor .segmented__option--${status}`);
    await show(app, `.word-editor .segmented__option--${status}.segmented__option--on`);
  }]),
  ['a selection of words asking to delete them', async (app) => {
    await clickCss(app, '.word-editor__head .icon-button:last-child');
    await clickCss(app, '.word-row[data-word="thrive"] .word-row__check');
    await clickCss(app, '.word-list__selection .button--danger');
    await show(app, '.word-list__selection.confirm');
  }],
  ['review', async (app, { fixtures }) => {
    await press(app, ESCAPE);
    await invokeOk(app, 'review_reset', { id: fixtures.reviewed });
    await open(app, 'review');
    await clickCss(app, `.review__setup select option[value="group:${fixtures.group}"]`);
  }],
  ['a review card with its hint', async (app) => {
    await clickCss(app, '.review__start');
    await clickCss(app, '.review-card__buttons .button--ghost');
    await show(app, '.review-card__hint');
  }],
  ['a wrong answer', async (app) => {
    await clickCss(app, '.review-card__field');
    await press(app, `sold${ENTER}`);
    await show(app, '.feedback--incorrect');
  }],
  ['a right answer', async (app) => {
    await clickCss(app, '.feedback .button--primary');
    await show(app, '.review-card .badge');
    await clickCss(app, '.review-card__field');
    await press(app, `sotib oldi${ENTER}`);
    await show(app, '.feedback--correct');
  }],
  ['the speaking studio', async (app) => { await open(app, 'speaking'); await show(app, '.studio-start'); }],
  ['a conversation without an AI key', async (app) => {
    await clickCss(app, '.mode-card[data-mode="conversation"]');
    await clickCss(app, '.studio-start__go');
    await show(app, '.composer__no-key');
  }],
  ['backup', async (app) => { await open(app, 'backup'); await show(app, '[data-action="choose"]'); }],
  ['the backup replace confirmation', async (app, { chooseBackup, fixtures }) => {
    await clickCss(app, '[data-action="choose"]');
    await answerFileDialog(app, chooseBackup, fixtures.backup);
    await clickCss(app, '[data-action="replace"]');
    await show(app, '.backup-confirm');
  }],
  ['settings', async (app) => { await open(app, 'settings'); await show(app, '.settings .setting'); }],
  ['the account screen', async (app) => { await clickCss(app, '.titlebar__account'); await show(app, '.account__card'); }],
  ['the account screen with an error', async (app) => {
    await clickCss(app, '.account__google');
    await show(app, '.account__card .form-error');
  }],
  ['the dictionary panel, failing offline', async (app) => {
    await open(app, 'dictionary');
    await clickCss(app, '.dictionary__search input');
    await press(app, `zzyzxian${ENTER}`);
    await show(app, '.dictionary__failure');
  }],
];

// Walks every screen and state in the theme, in both languages, at both sizes, in one window:
// a test per state, failing on any text below its contrast.
export function walkTheme(theme) {
  let app;
  let files;
  const fixtures = {};
  before(async () => {
    app = await startApp({ env: await servicesOutOfReach() });
    await waitForInterface(app);
    const ok = (command, args) => invokeOk(app, command, args);
    // One word with a meaning, alone in its group: its review card asks to recall the meaning.
    const bought = await ok('vocabulary_save', { input: { word: 'bought', translation: 'sotib oldi', noGroup: true } });
    fixtures.reviewed = bought.id;
    fixtures.group = (await ok('groups_create', { name: 'Market' })).id;
    await ok('groups_add_words', { groupId: fixtures.group, wordIds: [bought.id] });
    for (const [word, status] of [['thrive', 'new'], ['resilient', 'learning'], ['cope with', 'difficult'], ['solitary', 'learned']]) {
      await ok('vocabulary_save', { input: { word, status, partOfSpeech: 'verb', tags: ['Important'], noGroup: true } });
    }
    await ok('notes_create', { input: { title: 'London trip', contentHtml: '<p>We walked by the river.</p>', contentText: 'We walked by the river.' } });
    files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-contrast-'));
    fixtures.backup = path.join(files, 'notebook.json');
    await ok('backup_export', { path: fixtures.backup });
  });
  after(async () => {
    await app?.stop();
    if (files) await rm(files, { recursive: true, force: true });
  });

  for (const language of LANGUAGES) {
    describe(`the ${theme} theme in ${language.name}`, () => {
      before(async () => {
        await invokeOk(app, 'settings_update', { patch: { theme, uiLanguage: language.language } });
        await app.execute('location.reload()');
        await app.waitForPage();
        await waitForInterface(app);
        await waitFor(() => app.execute('return document.documentElement.dataset.theme === arguments[0]', theme), { message: `the ${theme} theme` });
      });
      for (const [state, reach] of STATES) {
        test(state, async () => {
          await reach(app, { chooseBackup: language.chooseBackup, fixtures });
          const faults = [];
          for (const size of SIZES) {
            await setWindowSize(app, size.width, size.height);
            faults.push(...(await contrastFaults(app)).map((fault) => `${size.width}×${size.height} ${fault}`));
          }
          assert.ok(faults.length === 0, `texts below their contrast in ${state}:\n${faults.join('\n')}`);
        });
      }
    });
  }
}
