// The dialog plugin's native dialogs, answered with the keyboard through xdotool.

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { pressReturnIn as workspacePressReturnIn, xdotool as workspaceXdotool } from './workspace.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => workspaceXdotool(app, ...args);
const pressReturnIn = (title) => workspacePressReturnIn(app, title);

test('a message dialog answers true once dismissed', async () => {
  const answer = app.invoke('plugin:dialog|message', { message: 'Your note was saved.', title: 'Saved', kind: 'info' });
  await pressReturnIn('Saved');
  assert.deepEqual(await answer, { ok: true });
});

// A bare default name ("tessavol.db") starts in the learner's home, never in the program's
// working folder; once the learner has chosen a folder, the next dialog starts there.
test('a save dialog for a bare name starts in the home folder', async () => {
  const answer = app.invoke('plugin:dialog|save', { title: 'Copy the database', defaultPath: 'tessavol.db' });
  await pressReturnIn('Copy the database');
  assert.deepEqual(await answer, { ok: path.join(app.home, 'tessavol.db') });
});

test('a save dialog offers the default name in the default folder and answers the path', async () => {
  const folder = path.join(app.home, 'exports');
  await mkdir(folder);
  const answer = app.invoke('plugin:dialog|save', {
    title: 'Export note',
    defaultPath: path.join(folder, 'My note.md'),
    filters: [{ name: 'Markdown', extensions: ['md', 'markdown'] }, { name: 'Plain text', extensions: ['txt'] }],
  });
  await pressReturnIn('Export note');
  assert.deepEqual(await answer, { ok: path.join(folder, 'My note.md') });
});

test('the next dialog for a bare name starts in the folder chosen last', async () => {
  const answer = app.invoke('plugin:dialog|save', { title: 'Copy the database', defaultPath: 'tessavol.db' });
  await pressReturnIn('Copy the database');
  assert.deepEqual(await answer, { ok: path.join(app.home, 'exports', 'tessavol.db') });
});

test('window.alert shows the text in a message dialog', async () => {
  assert.equal(await app.execute('return window.alert("Check your spelling")'), null);
  const found = await waitFor(
    () => xdotool('search', '--onlyvisible', '--name', '.*').then((r) => r.stdout.trim().split('\n').length >= 2 && r.stdout.trim()),
    { message: 'the alert dialog' },
  );
  const windows = found.split('\n');
  await xdotool('key', 'Return');
  await waitFor(
    () => xdotool('search', '--onlyvisible', '--name', '.*').then((r) => r.stdout.trim().split('\n').length < windows.length),
    { message: 'the alert dialog to close' },
  );
});

test('an open dialog answers the file the learner names', async () => {
  const file = path.join(app.home, 'story.txt');
  await writeFile(file, 'Once upon a time');
  const answer = app.invoke('plugin:dialog|open', {
    title: 'Open a file to read',
    multiple: false,
    directory: false,
    filters: [{ name: 'Readable files (PDF & text)', extensions: ['pdf', 'txt', 'md', 'markdown'] }],
  });
  const found = await waitFor(
    () => xdotool('search', '--onlyvisible', '--name', '^Open a file to read$').then((r) => r.stdout.trim()),
    { message: 'the open dialog' },
  );
  // The location entry opens and completes names asynchronously; give each step a moment.
  await xdotool('windowfocus', '--sync', found.split('\n')[0], 'key', 'ctrl+l');
  await pause(300);
  await xdotool('type', '--delay', '5', file);
  await pause(500);
  await xdotool('key', 'Return');
  assert.deepEqual(await answer, { ok: file });
});
