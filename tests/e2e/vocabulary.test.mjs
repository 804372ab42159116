// The vocabulary notebook in the real window: adding, finding, editing, filing into groups and
// folders, deleting; a refusal shown at its field; bulk deletion; and 50,000 words scrolled.
// Timings are measured in the page and reported, never asserted.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { invokeOk } from './workspace.mjs';

const ENTER = '\uE007';
let app;
let missing = null;

before(async () => {
  app = await startApp();
  const probe = await app.invoke('vocabulary_page', { filter: { limit: 1 } });
  if (typeof probe.err === 'string' && probe.err.includes('not found')) missing = probe.err;
});
after(async () => {
  await app?.stop();
});

const skipWithoutCommands = (t) => {
  if (missing) t.skip(`the program answers: ${missing}`);
  return Boolean(missing);
};

// Page helpers: find by CSS (waiting for it), click, type, read text.
const element = (css) => waitFor(() => app.find(css), { message: css });
const click = async (css) => app.click(await element(css));
const type = async (css, text) => app.type(await element(css), text);
const textOf = (css) => app.execute('return document.querySelector(arguments[0])?.textContent ?? null', css);
const waitText = (css, expected) =>
  waitFor(async () => (await textOf(css)) === expected, { message: `${css} to read "${expected}"` });
const waitGone = (css) =>
  waitFor(() => app.execute('return document.querySelector(arguments[0]) === null', css), { message: `${css} to go` });
// Clicks the element under css whose text is exactly text (menu items, group picker rows).
const clickText = (css, text) =>
  waitFor(
    () =>
      app.execute(
        `const hit = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
         if (hit) hit.click();
         return Boolean(hit);`,
        css,
        text,
      ),
    { message: `${css} "${text}"` },
  );
// Clicks through the page's own script: for controls that show only on hover (the rail's menus).
const jsClick = (css) =>
  waitFor(() => app.execute('const hit = document.querySelector(arguments[0]); hit?.click(); return Boolean(hit);', css), { message: css });
// Sets a field the way typing does (React reads the input event).
const setValue = (css, value) =>
  app.execute(
    `const field = document.querySelector(arguments[0]);
     const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype
       : field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
     field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));`,
    css,
    value,
  );
// Lets panels finish sliding in before a screenshot.
const settle = () => new Promise((resolve) => setTimeout(resolve, 400));
// Types a search the way the learner does, into the emptied field.
async function search(text) {
  const length = await app.execute('return document.querySelector(\'[aria-label="Search the notebook"]\').value.length');
  await type('[aria-label="Search the notebook"]', '\uE003'.repeat(length) + text);
  let seen;
  await waitFor(async () => (seen = await app.execute('return document.querySelector(\'[aria-label="Search the notebook"]\').value')) === text, { message: `the search "${text}"` })
    .catch((error) => { throw new Error(`${error.message}; the field holds "${seen}"`); });
}
// Picks an option of a list box as the learner does, with a click on it.
const choose = (label, value) => click(`select[aria-label="${label}"] option[value="${value}"]`);
const rowCss = (word) => `.word-row[data-word="${word}"]`;
const countText = () => textOf('.word-list__count');
async function waitCount(words) {
  let seen = null;
  await waitFor(async () => (seen = await countText())?.startsWith(`${words.toLocaleString('en')} word`), { message: `${words} words listed` })
    .catch(async (error) => {
      const state = await app.execute('return [document.querySelector(".word-list__heading h1")?.textContent, document.querySelector(\'[aria-label="Search the notebook"]\')?.value, document.querySelectorAll(".word-row").length]');
      throw new Error(`${error.message}; the list says "${seen}", shows ${JSON.stringify(state)}`);
    });
}

const ok = (command, args) => invokeOk(app, command, args);

describe('the vocabulary notebook', () => {
  test('opens from the sidebar', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click('.sidebar__item[title="Vocabulary"]');
    await element('.word-list');
    await waitCount(0);
  });

  test('adds a word through the editor', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click('.word-list__title .button--primary');
    await type('[aria-label="Word or phrase"]', 'meticulous');
    await type('[aria-label="Translation"]', 'sinchkov');
    await type('[aria-label="Definition"]', 'very careful about small details');
    await click('.word-editor__save');
    await element(rowCss('meticulous'));
    const saved = await ok('vocabulary_find_by_word', { word: 'Meticulous' });
    assert.equal(saved.word, 'meticulous');
    assert.equal(saved.translation, 'sinchkov');
    assert.equal(saved.definition, 'very careful about small details');
    assert.equal(saved.status, 'new');
    assert.deepEqual(saved.tags.map((tag) => tag.name), ['New']);
    await waitText('.word-editor__head h2', 'Edit word');
  });

  test('an 81-character word is refused with its message at the word field', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click('.word-list__title .button--primary');
    await waitText('.word-editor__head h2', 'New word');
    await type('[aria-label="Word or phrase"]', 'x'.repeat(81));
    await click('.word-editor__save');
    await waitText('[data-field="word"] .field-error', 'That selection is too long to save as a vocabulary entry.');
    assert.equal(await app.execute('return document.querySelector(\'[aria-label="Word or phrase"]\').getAttribute("aria-invalid")'), 'true');
    assert.equal(await app.execute('return document.activeElement.getAttribute("aria-label")'), 'Word or phrase');
    await settle();
    await app.screenshot('vocabulary-refusal');
    assert.equal(await ok('vocabulary_find_by_word', { word: 'x'.repeat(81) }), null);
    // Closing asks first, since the typed word would be lost.
    await click('[aria-label="Close editor"]');
    await waitText('.word-editor__confirm .confirm__message', 'Leave the new word without saving your changes?');
    await clickText('.word-editor__confirm button', 'Discard changes');
    await waitGone('.word-editor');
  });

  test('finds it by search and by filter', async (t) => {
    if (skipWithoutCommands(t)) return;
    for (const [word, status] of [['heatwave', 'learning'], ['adapt', 'difficult'], ['cliff', 'learned']]) {
      await ok('vocabulary_save', { input: { word, status, translation: `${word} (uz)` } });
    }
    // The words saved behind the notebook's back show once the list is asked again.
    await clickText('.library__item', 'Not in a group');
    await clickText('.library__item', 'All words');
    await waitCount(4);

    await search('metic');
    await waitCount(1);
    await element(rowCss('meticulous'));
    await search('small details');
    await waitCount(1);
    await search('');
    await waitCount(4);

    await choose('Status', 'new');
    await waitCount(1);
    await element(rowCss('meticulous'));
    await choose('Status', 'learning');
    await waitCount(1);
    await element(rowCss('heatwave'));
    await choose('Status', '');
    await choose('Order', 'alphabetical');
    let order;
    await waitFor(
      async () => (order = await app.execute('return [...document.querySelectorAll(".word-row")].map((r) => r.dataset.word).join(",")')) === 'adapt,cliff,heatwave,meticulous',
      { message: 'alphabetical order' },
    ).catch(async (error) => {
      const selects = await app.execute('return [...document.querySelectorAll(".word-list select")].map((s) => s.value)');
      throw new Error(`${error.message}; the rows read ${order}, the selects ${JSON.stringify(selects)}, the list says "${await countText()}"`);
    });

    const global = await app.invoke('search_global', { query: 'meticulous' });
    if ('ok' in global) {
      await app.execute('document.querySelector(".titlebar__search").click()');
      await type('.search__field input', 'meticulous');
      await waitFor(
        () => app.execute(`const hit = [...document.querySelectorAll('.search-hit')].find((h) => h.querySelector('.search-hit__title')?.textContent.startsWith('meticulous'));
                           hit?.click(); return Boolean(hit);`),
        { message: 'the word among the search hits' },
      );
      await waitText('.word-editor__head h2', 'Edit word');
      assert.equal(await app.execute('return document.querySelector(\'[aria-label="Word or phrase"]\').value'), 'meticulous');
    } else {
      t.diagnostic(`global search not checked: ${JSON.stringify(global.err)}`);
    }
  });

  test('edits its meanings with synonyms and antonyms, its tags and status', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click(rowCss('meticulous'));
    await waitFor(async () => (await app.execute('return document.querySelector(\'[aria-label="Word or phrase"]\')?.value')) === 'meticulous', { message: 'the editor' });
    await clickText('.word-editor button', 'Add meaning');
    await type('[aria-label="Meaning 1: definition"]', 'showing great attention to detail');
    await type('[aria-label="Meaning 1: part of speech"]', 'adjective');
    await type('[aria-label="Meaning 1: synonyms"]', `careful${ENTER}`);
    await type('[aria-label="Meaning 1: synonyms"]', `precise${ENTER}`);
    await type('[aria-label="Meaning 1: synonyms"]', `Careful${ENTER}`);
    await type('[aria-label="Meaning 1: antonyms"]', `careless${ENTER}`);
    await type('[aria-label="Tags"]', `IELTS${ENTER}`);
    await type('[aria-label="Tags"]', `writing,`);
    await clickText('.segmented__option', 'Learning');
    await settle();
    await app.screenshot('vocabulary-editor');
    await click('.word-editor__save');
    await waitFor(async () => (await ok('vocabulary_find_by_word', { word: 'meticulous' })).status === 'learning', { message: 'the update' });
    const edited = await ok('vocabulary_find_by_word', { word: 'meticulous' });
    assert.deepEqual(edited.senses, [{
      partOfSpeech: 'adjective', definition: 'showing great attention to detail', translation: null, example: null,
      synonyms: ['careful', 'precise'], antonyms: ['careless'], cefr: null,
    }]);
    assert.deepEqual(edited.tags.map((tag) => tag.name), ['IELTS', 'writing']);
    await element('.tag-chip[title="Tag · 1 word"]');
  });

  test('moves it between two groups filed in a folder', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click('[aria-label="Close editor"]');
    await click('[aria-label="New folder"]');
    await type('[aria-label="New folder name"]', `Exam preparation${ENTER}`);
    await waitText('.library__item--folder .library__name', 'Exam preparation');
    for (const name of ['Writing', 'Speaking']) {
      await click('[aria-label="New group"]');
      await type('[aria-label="New group name"]', `${name}${ENTER}`);
      await waitText('.word-list__heading h1', name);
      await jsClick(`[aria-label="Group ${name}: actions"]`);
      await clickText('.library__popover .popover__item', 'Move to folder…');
      await clickText('.library__popover .popover__item', 'Exam preparation');
      await waitFor(() => app.execute('return [...document.querySelectorAll(".library__nested .library__name")].some((e) => e.textContent === arguments[0])', name), { message: `${name} in the folder` });
    }
    const folders = await ok('folders_list');
    assert.deepEqual(folders.map((f) => [f.name, f.groupCount]), [['Exam preparation', 2]]);

    await clickText('.library__item', 'All words');
    await click(`${rowCss('meticulous')} .word-row__check`);
    await waitText('.word-list__selected', '1 selected');
    await clickText('.word-list__selection button', 'Add to group');
    await clickText('.group-picker .group-picker__name', 'Writing');
    await waitFor(async () => (await ok('vocabulary_find_by_word', { word: 'meticulous' })).groups.length === 1, { message: 'the membership' });

    await clickText('.library__item .library__name', 'Writing');
    await waitCount(1);
    await click(`${rowCss('meticulous')} .word-row__check`);
    await clickText('.word-list__selection button', 'Move to group');
    await clickText('.group-picker .group-picker__name', 'Speaking');
    await waitCount(0);
    const moved = await ok('vocabulary_find_by_word', { word: 'meticulous' });
    assert.deepEqual(moved.groups.map((g) => g.name), ['Speaking']);
    const [folder] = await ok('folders_list');
    assert.equal(folder.wordCount, 1);
    await clickText('.library__item .library__name', 'Speaking');
    await waitCount(1);
    await app.screenshot('vocabulary-groups');
  });

  test('deletes it from the editor after confirming in the page', async (t) => {
    if (skipWithoutCommands(t)) return;
    await click(rowCss('meticulous'));
    await click('[aria-label="Delete word"]');
    await clickText('.word-editor__confirm button', 'Delete word');
    await waitGone('.word-editor');
    await waitCount(0);
    assert.equal(await ok('vocabulary_find_by_word', { word: 'meticulous' }), null);
  });

  test('bulk-deletes a selection', async (t) => {
    if (skipWithoutCommands(t)) return;
    for (let i = 1; i <= 5; i++) await ok('vocabulary_save', { input: { word: `bulkword${i}`, noGroup: true } });
    await clickText('.library__item', 'All words');
    await search('bulkword');
    await waitCount(5);
    for (const i of [1, 3, 4]) await click(`${rowCss(`bulkword${i}`)} .word-row__check`);
    await waitText('.word-list__selected', '3 selected');
    await clickText('.word-list__selection button', 'Delete');
    await clickText('.word-list__selection.confirm button', 'Delete 3 words');
    await waitCount(2);
    const left = await ok('vocabulary_page', { filter: { query: 'bulkword', sort: 'alphabetical' } });
    assert.deepEqual(left.items.map((item) => item.word), ['bulkword2', 'bulkword5']);
    await search('');
    await waitCount(5);
  });

  test('a filled notebook and its editor look right (screenshots)', async (t) => {
    if (skipWithoutCommands(t)) return;
    const groups = Object.fromEntries((await ok('groups_list')).map((g) => [g.name, g.id]));
    const words = [
      ['resilient', 'chidamli', 'able to recover quickly from difficulties', 'adjective', ['IELTS'], ['Writing'], 'learning'],
      ['cope with', "bardosh bermoq", 'deal effectively with something difficult', 'phrasal verb', ['phrasal verb', 'BBC podcast'], ['Speaking'], 'difficult'],
      ['thrive', "gullab-yashnamoq", 'grow or develop well', 'verb', ['IELTS'], ['Writing'], 'new'],
      ['solitary', "yolg'iz", 'done or existing alone', 'adjective', [], [], 'learned'],
      ['run out of', 'tugab qolmoq', 'use up the supply of something', 'phrasal verb', ['phrasal verb'], ['Speaking'], 'learning'],
      ['meticulous', 'sinchkov', 'very careful about small details', 'adjective', ['IELTS', 'Important'], ['Writing', 'Speaking'], 'learning'],
    ];
    for (const [word, translation, definition, partOfSpeech, tags, inGroups, status] of words) {
      await ok('vocabulary_save', {
        input: { word, translation, definition, partOfSpeech, tags, status, groupIds: inGroups.map((name) => groups[name]), noGroup: true },
      });
    }
    const meticulous = await ok('vocabulary_find_by_word', { word: 'meticulous' });
    await ok('vocabulary_update', {
      id: meticulous.id,
      patch: {
        example: 'She kept meticulous notes of every lesson.',
        contextSentence: 'The keeper rationed his bread and his lamp oil with meticulous care.',
        senses: [{ partOfSpeech: 'adjective', definition: 'showing great attention to detail', translation: 'puxta', synonyms: ['careful', 'precise', 'thorough'], antonyms: ['careless', 'sloppy'] }],
      },
    });
    await ok('vocabulary_set_favorite', { id: meticulous.id, value: true });
    await clickText('.library__item .library__name', 'Writing');
    await clickText('.library__item', 'All words');
    await waitCount(11);
    await app.execute('document.querySelectorAll(".notice .icon-button[aria-label=Dismiss]").forEach((b) => b.click())');
    await click(`${rowCss('cope with')} .word-row__check`);
    await click(`${rowCss('run out of')} .word-row__check`);
    await waitText('.word-list__selected', '2 selected');
    await settle();
    await app.screenshot('vocabulary-notebook');
    await clickText('.word-list__selection button', 'Clear');
    await click(rowCss('meticulous'));
    await waitFor(async () => (await app.execute('return document.querySelector(\'[aria-label="Word or phrase"]\')?.value')) === 'meticulous', { message: 'the editor' });
    await settle();
    await app.screenshot('vocabulary-word');
    await app.execute('document.querySelector(".sense")?.scrollIntoView({ block: "center" })');
    await settle();
    await app.screenshot('vocabulary-word-meanings');
    await click('[aria-label="Close editor"]');
  });

  test('a remembered open group receives the words saved elsewhere and reopens with the notebook', async (t) => {
    if (skipWithoutCommands(t)) return;
    const writing = (await ok('groups_list')).find((g) => g.name === 'Writing');
    await clickText('.library__item .library__name', 'Writing');
    await waitText('.word-list__heading h1', 'Writing');
    await click('.library__remember input');
    await waitFor(async () => (await ok('settings_get')).activeVocabularyGroupId === writing.id, { message: 'the remembered group' });
    assert.equal((await ok('settings_get')).rememberVocabularyGroup, true);
    await element('.library__pin');

    // The reading screen saves without naming a group, as every save outside the notebook does.
    const saved = await ok('vocabulary_save', { input: { word: 'lighthouse', contextSentence: 'The lighthouse stood at the edge of the cliff.' } });
    assert.deepEqual(saved.groups.map((g) => g.name), ['Writing']);

    await app.command('POST', '/refresh', {});
    await app.waitForPage();
    await click('.sidebar__item[title="Vocabulary"]');
    await waitText('.word-list__heading h1', 'Writing');
    await element(rowCss('lighthouse'));

    await click('.library__remember input');
    await waitFor(async () => (await ok('settings_get')).rememberVocabularyGroup === false, { message: 'the setting off' });
    await clickText('.library__item', 'All words');
    await waitCount(12);
  });

  test('scrolls through 50,000 words (timings reported)', async (t) => {
    if (skipWithoutCommands(t)) return;
    const { databasePath } = await ok('settings_storage_info');
    execFileSync('sqlite3', [databasePath], {
      input: `PRAGMA busy_timeout = 5000;
        BEGIN;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
        INSERT INTO vocabulary (id, word, normalized_word, translation, definition, status, due_at, created_at, updated_at)
        SELECT printf('seed-%05d', i), 'word' || i, 'word' || i, 'tarjima ' || i, 'meaning number ' || i,
               CASE i % 4 WHEN 0 THEN 'new' WHEN 1 THEN 'learning' WHEN 2 THEN 'difficult' ELSE 'learned' END,
               1700000000000 + i * 1000, 1700000000000 + i * 1000, 1700000000000 + i * 1000
        FROM n;
        INSERT INTO vocabulary_tags (vocabulary_id, tag_id)
        SELECT id, CASE status WHEN 'new' THEN 'tag-sys-new' WHEN 'difficult' THEN 'tag-sys-difficult' ELSE 'tag-sys-learned' END
        FROM vocabulary WHERE id LIKE 'seed-%' AND status <> 'learning';
        COMMIT;`,
    });
    const total = (await ok('vocabulary_page', { filter: { limit: 1 } })).total;
    assert.equal(total, 50_012);

    // A fresh page, then the notebook opened: time from the click to the first rows.
    await app.command('POST', '/refresh', {});
    await app.waitForPage();
    await element('.sidebar__item[title="Vocabulary"]');
    const firstPage = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const t0 = performance.now();
       document.querySelector('.sidebar__item[title="Vocabulary"]').click();
       const check = () => {
         const count = document.querySelector('.word-list__count')?.textContent ?? '';
         if (count.startsWith('50,012 words') && document.querySelector('.word-row:not(.word-row--placeholder)')) done(performance.now() - t0);
         else requestAnimationFrame(check);
       };
       check();`,
    );

    // The status picked with a click; timed in the page from its change event to the new count.
    await app.execute(
      `window.filterTiming = null;
       const field = document.querySelector('select[aria-label="Status"]');
       field.addEventListener('change', () => {
         const t0 = performance.now();
         const check = () => {
           const count = document.querySelector('.word-list__count')?.textContent ?? '';
           if (count.startsWith('12,502 words') && !document.querySelector('.word-rows--waiting')) window.filterTiming = performance.now() - t0;
           else requestAnimationFrame(check);
         };
         check();
       }, { once: true });`,
    );
    await choose('Status', 'difficult');
    const { filterChange } = await waitFor(
      async () => {
        const ms = await app.execute('return window.filterTiming');
        return ms === null ? undefined : { filterChange: ms };
      },
      { message: 'the filtered count' },
    );
    await choose('Status', '');
    await waitCount(50_012);

    // A jump to the middle: time until the rows there are filled in.
    const jump = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const list = document.querySelector('.word-rows');
       const t0 = performance.now();
       list.scrollTop = 25000 * 62;
       const check = () => {
         const rows = [...list.querySelectorAll('.word-row')];
         const inView = rows.filter((r) => { const b = r.getBoundingClientRect(); const l = list.getBoundingClientRect(); return b.bottom > l.top && b.top < l.bottom; });
         if (inView.length > 0 && inView.every((r) => !r.classList.contains('word-row--placeholder'))) done({ ms: performance.now() - t0, first: inView[0].dataset.word });
         else requestAnimationFrame(check);
       };
       requestAnimationFrame(check);`,
    );

    // A steady scroll of 300 frames at 180 px a frame: frame times and frames with unfilled rows.
    const scroll = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const list = document.querySelector('.word-rows');
       list.scrollTop = 0;
       const gaps = []; let unfilled = 0; let last = performance.now(); let frames = 0;
       const step = (now) => {
         gaps.push(now - last); last = now;
         const view = list.getBoundingClientRect();
         const gap = [...list.querySelectorAll('.word-row--placeholder')].some((r) => { const b = r.getBoundingClientRect(); return b.bottom > view.top && b.top < view.bottom; });
         if (gap) unfilled++;
         list.scrollTop += 180;
         if (++frames < 300) requestAnimationFrame(step);
         else {
           gaps.shift(); gaps.sort((a, b) => a - b);
           done({ frames, unfilled, medianMs: gaps[Math.floor(gaps.length / 2)], p95Ms: gaps[Math.floor(gaps.length * 0.95)], maxMs: gaps[gaps.length - 1], rowsPassed: Math.round(list.scrollTop / 62) });
         }
       };
       requestAnimationFrame((now) => { last = now; requestAnimationFrame(step); });`,
    );
    // The listing command alone, called from the page: a first page and a deep one.
    const command = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const time = async (command, args) => {
         const runs = [];
         for (let i = 0; i < 5; i++) {
           const t0 = performance.now();
           await window.__TESSAVOL__.invoke(command, args);
           runs.push(performance.now() - t0);
         }
         return runs.sort((a, b) => a - b)[2];
       };
       (async () => done({
         first: await time('vocabulary_page', { filter: { limit: 100, offset: 0 } }),
         deep: await time('vocabulary_page', { filter: { limit: 100, offset: 40000 } }),
         search: await time('vocabulary_page', { filter: { query: 'word4999', limit: 100, offset: 0 } }),
         library: await time('tags_list') + await time('groups_list') + await time('folders_list'),
       }))();`,
    );
    await app.screenshot('vocabulary-50000');
    t.diagnostic(`vocabulary_page of 100 rows (median of 5): offset 0 ${command.first.toFixed(1)} ms, offset 40,000 ${command.deep.toFixed(1)} ms, text search ${command.search.toFixed(1)} ms; tags, groups and folders listed in ${command.library.toFixed(1)} ms`);
    t.diagnostic(`first page of 50,012 words: ${firstPage.toFixed(1)} ms from the click (loading the screen included)`);
    t.diagnostic(`status filter (12,502 of 50,012): ${filterChange.toFixed(1)} ms`);
    t.diagnostic(`jump to row 25,000 ("${jump.first}"): ${jump.ms.toFixed(1)} ms until filled`);
    t.diagnostic(`steady scroll over ${scroll.rowsPassed} rows: frame median ${scroll.medianMs.toFixed(1)} ms, p95 ${scroll.p95Ms.toFixed(1)} ms, max ${scroll.maxMs.toFixed(1)} ms; ${scroll.unfilled} of ${scroll.frames} frames showed rows still loading in view`);
    assert.equal(jump.first.startsWith('word'), true);
  });
});
