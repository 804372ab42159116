// Backup and restore in the real window: export through the save dialog, a database copy,
// inspection of a backup before importing it, a replace import (only after confirming) and a
// merge import whose problem is listed.

import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { answerFileDialog, clickCss, goTo, settledScreenshot, textOf, waitForElement, waitForInterface } from './workspace.mjs';

let app;
let files;
before(async () => {
  files = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-backup-'));
  app = await startApp();
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  await rm(files, { recursive: true, force: true });
});

const noteTitles = async () => (await app.invoke('notes_list', { query: null })).ok.map((n) => n.title).sort();

async function chooseBackup(file) {
  await clickCss(app, '[data-action="choose"]');
  await answerFileDialog(app, 'Choose a backup', file);
  await waitForElement(app, '.backup-inspection', 'the inspection');
}

describe('backup and restore', () => {
  const exported = () => path.join(files, 'varnu.json');

  test('an export and a database copy are written where the learner chose', async () => {
    await app.invoke('notes_create', { input: { title: 'Harbour diary' } });
    await app.invoke('notes_create', { input: { title: 'Exam plan' } });
    await app.invoke('vocabulary_save', { input: { word: 'meticulous', tags: ['exam'] } });
    await goTo(app, 'Backup');
    await clickCss(app, '[data-action="export"]');
    await answerFileDialog(app, 'Export a backup', exported(), { save: true });
    await waitFor(async () => (await textOf(app, '.backup-done'))?.includes(exported()), { message: 'the export summary' });
    const document = JSON.parse(await readFile(exported(), 'utf8'));
    assert.equal(document.format, 'tessavol.backup');
    // The built-in system tags travel with the learner's own.
    const tags = document.tags.length;
    assert.match(await textOf(app, '.backup-done'), new RegExp(`^Saved 2 notes, 1 word and ${tags} tags \\(.+\\) to `));

    const copy = path.join(files, 'tessavol-copy.db');
    await clickCss(app, '[data-action="copy"]');
    await answerFileDialog(app, 'Copy the database', copy, { save: true });
    await waitFor(async () => (await textOf(app, '.backup-panel:last-child .backup-done'))?.includes(copy), { message: 'the copy summary' });
    assert.equal((await readFile(copy)).subarray(0, 15).toString(), 'SQLite format 3');
    await settledScreenshot(app, 'ui-backup-written');
  });

  test('a replace import shows the file first, asks before deleting, and restores the notebook', async () => {
    await app.invoke('notes_create', { input: { title: 'Written after the export' } });
    await chooseBackup(exported());
    const inspection = await textOf(app, '.backup-inspection');
    assert.match(inspection, /Made by Varnu 1\.0\.3 on /);
    const tags = JSON.parse(await readFile(exported(), 'utf8')).tags.length;
    assert.match(inspection, new RegExp(`Notes\\s+2\\s+Words\\s+1\\s+Tags\\s+${tags}\\b`));
    await clickCss(app, '[data-action="replace"]');
    await waitForElement(app, '.backup-confirm');
    assert.match(await textOf(app, '.backup-confirm'), /This deletes every note, word, tag, folder and group/);
    assert.equal((await noteTitles()).length, 3, 'nothing changes before confirming');
    await settledScreenshot(app, 'ui-backup-inspect');
    await clickCss(app, '[data-action="replace-confirm"]');
    await waitForElement(app, '.backup-result', 'the import summary');
    assert.match(await textOf(app, '.backup-result'), /Notebook replaced from the backup/);
    assert.match(await textOf(app, '.backup-result'), /Notes: 2 added, 0 skipped/);
    assert.deepEqual(await noteTitles(), ['Exam plan', 'Harbour diary']);
  });

  test('a merge import lists the records it could not restore', async () => {
    const document = JSON.parse(await readFile(exported(), 'utf8'));
    document.notes.push({ ...document.notes[0], id: '  ', title: 'No id at all' });
    const broken = path.join(files, 'with-a-problem.json');
    await writeFile(broken, JSON.stringify(document, null, 2));
    await chooseBackup(broken);
    await clickCss(app, '[data-action="merge"]');
    await waitForElement(app, '.backup-problems', 'the problem list');
    assert.match(await textOf(app, '.backup-result'), /Backup merged/);
    assert.match(await textOf(app, '.backup-result'), /Notes: 0 added, 3 skipped/);
    assert.match(await textOf(app, '.backup-problems'), /1 problem[\s\S]*Skipped a note with no id\./i);
    assert.deepEqual(await noteTitles(), ['Exam plan', 'Harbour diary']);
    await settledScreenshot(app, 'ui-backup-merged');
  });
});
