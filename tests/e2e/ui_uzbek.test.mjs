// The interface in Uzbek in the real window: a failed look-up while the online services are out
// of reach reads in Uzbek, the built-in tags, parts of speech and the offline dictionary's credit
// are named in Uzbek, no main screen or state of one shows the English texts or the awkward Uzbek
// a learner used to meet there, nor an internal id, and each is drawn at the smallest usual window
// (900×650) and at the first size (1280×840) for screenshots. The chosen language is kept for the
// next start. The online services point at a closed port on 127.0.0.1.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { clickCss, goTo, restart, servicesOutOfReach, textOf, typeInto, waitForElement, waitForInterface, settledScreenshot } from './workspace.mjs';

// English texts the native side or an untranslated corner used to put before an Uzbek learner.
const ENGLISH = [
  'No internet connection',
  'Service is temporarily unavailable',
  'could not be found',
  'Something went wrong',
  'Difficult',
  'Important',
  'Learned',
  'countable',
  'Add meaning',
  'Tessavol offline dictionary',
  'Eslatma',
  'Clear filters',
  'From “',
  'e.g. ',
  ' words',
  'Google (web)',
  'Fill out this field',
  'Enter an email address',
  'adjective',
  'Bajarib boʻlmadi:',
  // Uzbek that read wrong, and the second names of things that have one name.
  'Sunʼiy intellekt',
  'oʻquvchi',
  'boʻlishish',
  'e-pochta',
  'qarama-qarshi',
  'Kalit qoʻshish',
  'Sessiya',
  'saralash',
  'guruh guruhiga',
  'tark etilsinmi',
  'ta takrorlash uchun',
  'ta yozildi',
  'Inglizcha ayting',
];

const INTERNAL_ID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;

// The main screens: the button that opens each (the sidebar's, by its Uzbek title, or the title
// bar's account button) and what shows that it is drawn.
const sidebarItem = (title) => ({ button: `.sidebar__item[title="${title}"]`, ready: `.sidebar__item--active[title="${title}"]` });
const SCREENS = [
  { name: 'dashboard', ...sidebarItem('Bugun') },
  { name: 'notes', ...sidebarItem('Yozuvlar') },
  { name: 'reading', ...sidebarItem('Oʻqish') },
  { name: 'vocabulary', ...sidebarItem('Lugʻat daftari') },
  { name: 'review', ...sidebarItem('Takrorlash') },
  { name: 'speaking', ...sidebarItem('Gapirish') },
  { name: 'backup', ...sidebarItem('Zaxira') },
  { name: 'settings', ...sidebarItem('Sozlamalar') },
  { name: 'account', button: '.titlebar__account', ready: '.account' },
];
const SIZES = [
  { width: 900, height: 650 },
  { width: 1280, height: 840 },
];

const OFFLINE_UZ = 'Internetga ulanib boʻlmadi. Aloqani tekshirib, qaytadan urinib koʻring.';

let app;

before(async () => {
  app = await startApp({ env: await servicesOutOfReach() });
  await waitForInterface(app);
  const ids = {};
  for (const input of [
    { word: 'kettle', translation: 'choynak', partOfSpeech: 'noun', status: 'difficult', tags: ['Important', 'IELTS'] },
    { word: 'meticulous', translation: 'puxta', partOfSpeech: 'adjective', status: 'learning' },
    { word: 'wander', translation: 'kezmoq', partOfSpeech: 'verb', status: 'learned' },
    { word: 'breeze', translation: 'shabada', partOfSpeech: 'noun', status: 'new' },
  ]) {
    const saved = await app.invoke('vocabulary_save', { input });
    assert.ok(saved.ok, `saving ${input.word}: ${JSON.stringify(saved.err)}`);
    ids[input.word] = saved.ok.id;
  }
  await app.invoke('notes_create', { input: { title: 'London trip', contentHtml: '<p>We walked by the river.</p>', contentText: 'We walked by the river.' } });
  // A group the learner keeps new words in, with two of the words, one of them a favourite.
  const group = await app.invoke('groups_create', { name: 'Imtihon soʻzlari' });
  assert.ok(group.ok, JSON.stringify(group.err));
  assert.ok((await app.invoke('groups_add_words', { groupId: group.ok.id, wordIds: [ids.kettle, ids.meticulous] })).ok);
  assert.ok((await app.invoke('vocabulary_set_favorite', { id: ids.kettle, value: true })).ok);
  assert.ok((await app.invoke('settings_update', { patch: { rememberVocabularyGroup: true, activeVocabularyGroupId: group.ok.id } })).ok);
  // The interface language is chosen the way a learner does: the option of the settings' list.
  await goTo(app, 'Settings');
  await clickCss(app, 'select[aria-label="Interface language"] option[value="uz"]');
  await waitForElement(app, '.sidebar__item[title="Sozlamalar"]', 'the Uzbek navigation');
});
after(async () => {
  await app?.stop();
});

// Everything the page shows or reads out: its text, the fields' values and placeholders, the
// titles and labels of its elements, the options of its lists and the titles inside its charts.
const bodyText = () =>
  app.execute(`
    const parts = [document.body.innerText];
    for (const element of document.querySelectorAll('[placeholder], [title], [aria-label], [alt]')) {
      for (const name of ['placeholder', 'title', 'aria-label', 'alt']) parts.push(element.getAttribute(name) ?? '');
    }
    for (const field of document.querySelectorAll('input, textarea')) parts.push(field.value);
    for (const element of document.querySelectorAll('option, svg title')) parts.push(element.textContent);
    return parts.filter(Boolean).join('\\n');`);

function assertNoEnglish(text, where) {
  for (const phrase of ENGLISH) assert.ok(!text.includes(phrase), `${where} shows "${phrase}":\n${text}`);
  assert.doesNotMatch(text, INTERNAL_ID, `${where} shows an internal id`);
}

async function resize({ width, height }) {
  await app.invoke('plugin:window|set_size', { width, height });
  await waitFor(async () => {
    const rect = await app.windowRect();
    return rect.width === width && rect.height === height;
  }, { message: `a ${width}×${height} window` });
}

// The texts that were cut off or drawn over another element in Uzbek, each described as a fault
// when it happens again: a status pill reaching the favourite star, a label cut short.
function layoutFaults() {
  return app.execute(`
    const faults = [];
    for (const row of document.querySelectorAll('.word-row')) {
      const pill = row.querySelector('.status-pill')?.getBoundingClientRect();
      const star = row.querySelector('.icon-button--star')?.getBoundingClientRect();
      if (pill && star && pill.right > star.left) faults.push('the status pill of ' + row.dataset.word + ' reaches its star');
    }
    const cut = '.studio__rail-head h2, .word-editor__facts, .status-pill, .sidebar__label, .note-list__filters button, .segmented__option';
    for (const element of document.querySelectorAll(cut)) {
      if (element.offsetParent && element.scrollWidth > element.clientWidth + 1) faults.push('"' + element.innerText + '" is cut off');
    }
    // A placeholder wider than the room its empty field gives it.
    const measure = document.createElement('canvas').getContext('2d');
    for (const field of document.querySelectorAll('.word-list__search input, .note-list input')) {
      if (!field.offsetParent || field.value || !field.placeholder) continue;
      const style = getComputedStyle(field);
      measure.font = style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
      const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      if (measure.measureText(field.placeholder).width > room + 1) faults.push('the placeholder "' + field.placeholder + '" is cut off');
    }
    // The AI key's state and its button side by side, not one over the other.
    for (const key of document.querySelectorAll('.ai-key')) {
      const [value, button] = [key.querySelector('.ai-key__value'), key.querySelector('button')].map((e) => e?.getBoundingClientRect());
      const apart = !value || !button || value.right <= button.left || value.bottom <= button.top || button.bottom <= value.top;
      if (!apart) faults.push('"' + key.innerText + '" runs into its button');
    }
    return faults;`);
}

// Looks a word up by typing it into the dictionary panel's field and pressing Enter.
async function lookUp(word) {
  await waitForElement(app, '.dictionary__search input');
  const field = await app.find('.dictionary__search input');
  await app.type(field, '\uE009a\uE000\uE003'); // Ctrl+A, Backspace
  await app.type(field, `${word}\uE007`);
}

describe('the interface in Uzbek', () => {
  test('a look-up with the online services out of reach fails in Uzbek', async () => {
    await clickCss(app, '.sidebar__item[title="Lugʻat"]');
    await lookUp('zzyzxian');
    const failure = await waitFor(() => textOf(app, '.dictionary__failure'), { message: 'the failed look-up' });
    assert.ok(failure.startsWith(OFFLINE_UZ), failure);
    assertNoEnglish(await bodyText(), 'the failed look-up');
  });

  test('an offline answer names its parts of speech, countability and source in Uzbek', async () => {
    await lookUp('water');
    await waitFor(async () => (await textOf(app, '.dictionary .entry h3')) === 'water', { message: 'the entry for water' });
    const entry = await textOf(app, '.dictionary .entry');
    for (const uzbek of ['ot', 'feʼl', 'sanalmaydigan', 'Tessavol oflayn lugʻati']) assert.ok(entry.includes(uzbek), `"${uzbek}" in:\n${entry}`);
    assertNoEnglish(await bodyText(), 'the offline entry');
    for (const size of SIZES) {
      await resize(size);
      await settledScreenshot(app, `ui-uzbek-dictionary-${size.width}x${size.height}`);
    }
    await clickCss(app, '.dictionary__head .icon-button');
  });

  test('the built-in tags and the word editor read in Uzbek', async () => {
    await goTo(app, 'Lugʻat daftari');
    const tags = await waitFor(() => textOf(app, '.library__tags'), { message: 'the tag list' });
    for (const name of ['Yangi', 'Qiyin', 'Muhim', 'Oʻrganilgan', 'IELTS']) assert.ok(tags.includes(name), `"${name}" in:\n${tags}`);
    await clickCss(app, '.word-row[data-word="kettle"]');
    // The editor is drawn once the word has been read.
    const editor = await waitFor(async () => {
      const text = await textOf(app, '.word-editor');
      return text?.includes('Maʼno qoʻshish') && text;
    }, { message: 'the word editor of kettle' });
    for (const uzbek of ['Muhim', 'Maʼno qoʻshish']) assert.ok(editor.includes(uzbek), `"${uzbek}" in:\n${editor}`);
    assertNoEnglish(await bodyText(), 'the word editor');
    for (const size of SIZES) {
      await resize(size);
      assert.deepEqual(await layoutFaults(), [], `the word editor at ${size.width}×${size.height}`);
      await settledScreenshot(app, `ui-uzbek-word-editor-${size.width}x${size.height}`);
    }
    await clickCss(app, '.word-editor__head .icon-button:last-child');
    await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the closed editor' });
  });

  test('a built-in tag typed by its Uzbek name is that tag; a status typed as a tag is not added', async () => {
    await goTo(app, 'Lugʻat daftari');
    await clickCss(app, '.word-row[data-word="meticulous"]');
    await waitFor(() => app.execute("return document.querySelector('.word-editor__word')?.value === 'meticulous'"), { message: 'meticulous in the editor' });
    const chips = () => app.execute("return [...document.querySelectorAll('.word-editor .chip-input__chip')].map((c) => c.innerText.trim())");
    const tagsAlert = () => textOf(app, '.word-editor__field[data-field="tags"] [role="alert"]');

    // A plain ' typed for ʻ, with Enter; then Qiyin with a comma.
    await typeInto(app, '.word-editor .chip-input__field', "o'rganilgan");
    await app.typeToFocused('\uE007');
    assert.equal(await waitFor(tagsAlert, { message: 'the status message' }), '“Oʻrganilgan” — soʻzning holati. Uni “Holati” qatoridan tanlang.');
    await app.typeToFocused('Qiyin,');
    assert.equal(await waitFor(tagsAlert, { message: 'the status message' }), '“Qiyin” — soʻzning holati. Uni “Holati” qatoridan tanlang.');
    assert.deepEqual(await chips(), []);
    // Muhim as the learner leaves the field is Important; a name that only holds it is the learner's own.
    await app.typeToFocused('muhim iboralar,muhim\uE004');
    await waitFor(async () => (await chips()).length === 2, { message: 'two chips' });
    assert.deepEqual((await chips()).sort(), ['Muhim', 'muhim iboralar']);
    await settledScreenshot(app, 'ui-uzbek-built-in-tags');
    await clickCss(app, '.word-editor__save');
    await waitFor(async () => (await textOf(app, '.word-editor'))?.includes('Saqlandi'), { message: 'the word saved' });

    const saved = (await app.invoke('vocabulary_find_by_word', { word: 'meticulous' })).ok;
    assert.equal(saved.status, 'learning');
    assert.deepEqual(saved.tags.map((tag) => tag.name).sort(), ['Important', 'muhim iboralar']);
    const names = (await app.invoke('tags_list')).ok.map((tag) => tag.name);
    for (const lookAlike of ['Muhim', 'Qiyin', "O'rganilgan", 'Oʻrganilgan']) assert.ok(!names.some((name) => name.toLowerCase() === lookAlike.toLowerCase()), `no tag "${lookAlike}" in ${names}`);
    await clickCss(app, '.word-editor__head .icon-button:last-child');
    await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the closed editor' });
  });

  test('no main screen shows the English texts, at either window size', async () => {
    for (const size of SIZES) {
      await resize(size);
      for (const { name, button, ready } of SCREENS) {
        await clickCss(app, button);
        await waitForElement(app, ready, `the ${name} screen`);
        if (name === 'notes') {
          await clickCss(app, '.note-card');
          await waitForElement(app, '.note-actions');
        }
        assertNoEnglish(await bodyText(), `the ${name} screen`);
        assert.deepEqual(await layoutFaults(), [], `the ${name} screen at ${size.width}×${size.height}`);
        await settledScreenshot(app, `ui-uzbek-${name}-${size.width}x${size.height}`);
      }
    }
  });

  test('the states of the screens read in Uzbek, at either window size', async () => {
    const check = async (state, size) => {
      assertNoEnglish(await bodyText(), state);
      assert.deepEqual(await layoutFaults(), [], `${state} at ${size.width}×${size.height}`);
      await settledScreenshot(app, `ui-uzbek-state-${state.replaceAll(' ', '-')}-${size.width}x${size.height}`);
    };
    for (const size of SIZES) {
      await resize(size);

      // The dashboard's date, capitalised as it starts its line.
      await goTo(app, 'Bugun');
      const date = await waitFor(() => textOf(app, '.dashboard .screen__header p'), { message: 'the date' });
      assert.match(date, /^(Yakshanba|Dushanba|Seshanba|Chorshanba|Payshanba|Juma|Shanba), \d{1,2}-\u2060?[a-z]+$/, date);
      await check('dashboard', size);

      // A group with its figures, and a filter with its clearing button.
      await goTo(app, 'Lugʻat daftari');
      await clickCss(app, '.library__group .library__item');
      const figures = await waitFor(() => textOf(app, '.word-list__stats'), { message: 'the group figures' });
      assert.match(figures, /\d+ tasini takrorlash kerak/, figures);
      await clickCss(app, '.word-list__chips .chip[title="Faqat sevimli deb belgilangan soʻzlar"]');
      await waitForElement(app, '.word-list__active');
      assert.ok((await textOf(app, '.word-list__active')).includes('Filtrlarni tozalash'));
      await check('notebook filters', size);
      await clickCss(app, '.word-list__active .button--ghost');
      await waitFor(() => app.execute("return !document.querySelector('.word-list__active')"), { message: 'no filters' });

      // A word's part of speech as the list names it, with the editor open.
      await clickCss(app, '.word-row[data-word="meticulous"]');
      await waitForElement(app, '.word-editor__body');
      assert.equal(await app.execute('return document.querySelector(\'[data-field="partOfSpeech"] input\').value'), 'sifat');
      await check('word editor', size);

      // A new word, left with a typed word: the question and its two answers.
      await clickCss(app, '.word-editor__head .icon-button:last-child');
      await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the closed editor' });
      await clickCss(app, '.word-list__head .button--primary');
      await waitFor(async () => (await textOf(app, '.word-editor__head h2')) === 'Yangi soʻz', { message: 'the new word editor' });
      await typeInto(app, '.word-editor__word', 'serendipity');
      await clickCss(app, '.word-editor__head .icon-button:last-child');
      await waitForElement(app, '.word-editor__confirm');
      assert.equal(await textOf(app, '.word-editor__confirm .confirm__message'), 'Yangi soʻz hali saqlanmagan. Saqlamasdan yopilsinmi?');
      assert.deepEqual(
        await app.execute("return [...document.querySelectorAll('.word-editor__confirm button')].map((b) => b.innerText)"),
        ['Tahrirga qaytish', 'Saqlamasdan yopish'],
      );
      await check('new word leaving', size);
      await clickCss(app, '.word-editor__confirm .button--danger-solid');
      await waitFor(() => app.execute("return !document.querySelector('.word-editor')"), { message: 'the closed editor' });

      // The remembered group by its name, and the translation services by theirs.
      await goTo(app, 'Sozlamalar');
      await waitFor(async () => (await bodyText()).includes('Hozir: Imtihon soʻzlari'), { message: 'the remembered group' });
      await check('settings', size);

      // The account form checked by the page itself, in Uzbek.
      await clickCss(app, '.titlebar__account');
      await waitForElement(app, '.account__form[novalidate]');
      await clickCss(app, '.account__submit');
      const error = await waitFor(() => textOf(app, '.account__card .form-error'), { message: 'the form error' });
      assert.equal(error, 'Toʻgʻri elektron pochta manzilini kiriting.');
      await check('account form', size);

      // A note written in today: its status bar counts the words by their noun.
      await goTo(app, 'Yozuvlar');
      // The note stays open from before; at the small size its list is hidden behind it.
      if (!(await app.execute("return !!document.querySelector('.prose')"))) await clickCss(app, '.note-card');
      await typeInto(app, '.prose', ' Then we rested.');
      const status = await waitFor(async () => {
        const line = await textOf(app, '.editor__status');
        return /bugun \d+ ta soʻz yozildi/.test(line) && line.includes('Saqlandi') && line;
      }, { message: 'the written words of today' });
      assert.ok(!status.includes('ta yozildi'), status);
      await check('note status', size);

      // The studio with no AI key: its state beside its button.
      await goTo(app, 'Gapirish');
      await waitForElement(app, '.ai-key');
      await check('studio key', size);
    }
  });

  test('the next start is drawn in Uzbek from its first screen', async () => {
    assert.equal(await app.execute("return localStorage.getItem('varnu.uiLanguage')"), 'uz');
    app = await restart(app);
    await waitForInterface(app);
    assert.equal(await app.execute("return localStorage.getItem('varnu.uiLanguage')"), 'uz');
    assert.equal(await app.execute('return document.documentElement.lang'), 'uz');
  });
});
