// The group picker of the notebook's selection bar ("Add to group", "Move to group") opens inside
// the window at the window's usual size and at a narrow one, with every folder name and count in
// view. Screenshots go to artifacts/.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickCss, goTo, invokeOk, setWindowSize, settledScreenshot, textOf, waitForElement, waitForInterface } from './workspace.mjs';

const ESCAPE = '\uE00C';
const SIZES = [
  { width: 1280, height: 840 },
  { width: 900, height: 650 },
];

let app;
before(async () => {
  app = await startApp();
  await waitForInterface(app);
  const folder = await invokeOk(app, 'folders_create', { name: 'Exam preparation' });
  for (const name of ['Writing task vocabulary', 'Speaking part two']) {
    const group = await invokeOk(app, 'groups_create', { name });
    await invokeOk(app, 'groups_set_folder', { id: group.id, folderId: folder.id });
  }
  for (const word of ['harbour', 'lantern']) await invokeOk(app, 'vocabulary_save', { input: { word, translation: 'x', noGroup: true } });
  const writing = (await invokeOk(app, 'groups_list')).find((group) => group.name === 'Writing task vocabulary');
  await invokeOk(app, 'groups_add_words', { groupId: writing.id, wordIds: [(await invokeOk(app, 'vocabulary_find_by_word', { word: 'lantern' })).id] });
  await app.execute('location.reload()');
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
});

// The picker's box as drawn, and the window's inner size.
const placement = () =>
  app.execute(`const box = document.querySelector('.group-picker').getBoundingClientRect();
    return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight };`);

// Opens the picker from the selection bar's button named label, checks that its box lies inside
// the window once it has settled, and closes it with Escape.
async function openInside(label, screenshot) {
  const buttons = await app.command('POST', '/elements', { using: 'css selector', value: '.word-list__selection .menu > button' });
  const texts = await Promise.all(buttons.map((b) => app.command('GET', `/element/${Object.values(b)[0]}/text`)));
  const at = texts.findIndex((text) => text.includes(label));
  assert.ok(at >= 0, `the button "${label}" in ${JSON.stringify(texts)}`);
  await app.click(Object.values(buttons[at])[0]);
  await waitForElement(app, '.group-picker', 'the group picker');
  await settledScreenshot(app, screenshot);
  const box = await placement();
  assert.ok(box.left >= 0 && box.top >= 0, `the picker starts inside the window: ${JSON.stringify(box)}`);
  assert.ok(box.right <= box.width && box.bottom <= box.height, `the picker ends inside the window: ${JSON.stringify(box)}`);
  assert.match(await textOf(app, '.group-picker'), /Exam preparation/);
  await app.typeToFocused(ESCAPE);
  await waitFor(() => app.execute("return !document.querySelector('.group-picker')"), { message: 'the picker to close' });
}

async function selectRow(word) {
  await clickCss(app, `.word-row[data-word="${word}"] .word-row__check`);
  await waitForElement(app, '.word-list__selection', 'the selection bar');
}

describe('the group picker of the selection bar', () => {
  for (const { width, height } of SIZES) {
    test(`opens inside a window of ${width}×${height}`, async () => {
      await setWindowSize(app, width, height);
      await goTo(app, 'Vocabulary');
      await clickCss(app, '.library__item'); // All words
      await selectRow('harbour');
      await openInside('Add to group', `ui-group-picker-add-${width}`);

      const group = await app.command('POST', '/element', {
        using: 'xpath', value: '//button[contains(@class, "library__item")][.//span[text() = "Writing task vocabulary"]]',
      });
      await app.click(Object.values(group)[0]);
      await waitFor(async () => (await textOf(app, '.word-list__heading h1')) === 'Writing task vocabulary', { message: 'the group' });
      await selectRow('lantern');
      await openInside('Move to group', `ui-group-picker-move-${width}`);
    });
  }
});
