// One program per data folder: a second start on the home of a running window opens no second
// writer. Through the session bus it brings the first window forward and exits; without a bus
// to reach it, it says that Varnu is already open and exits. Either way it writes nothing.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { binary, programEnv, startApp, stopProcess, waitFor } from './harness.mjs';
import { xdotool } from './workspace.mjs';

let bus;
let busAddress;
let app;

// A private session bus, so that the window and the second start meet on it.
function startBus() {
  return new Promise((resolve, reject) => {
    const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ daemon, address: text.trim() });
    });
    daemon.on('error', reject);
  });
}

before(async () => {
  ({ daemon: bus, address: busAddress } = await startBus());
  app = await startApp({ env: { DBUS_SESSION_BUS_ADDRESS: busAddress } });
  const note = await app.invoke('notes_create', { input: { title: 'Typed in the first window' } });
  assert.ok(note.ok, JSON.stringify(note.err));
});
after(async () => {
  await app?.stop();
  await stopProcess(bus);
});

// Starts the normal program on the first window's home; answers { exit, stderr } once it ends,
// with onStart(child) called while it runs.
function secondStart(busAddressForIt, onStart = () => {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, [], {
      env: programEnv(app.display, app.home, { DBUS_SESSION_BUS_ADDRESS: busAddressForIt }),
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), 20_000);
    child.on('error', reject);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ exit: signal ?? code, stderr });
    });
    onStart(child);
  });
}

async function dataFolderState() {
  const notes = await app.invoke('notes_list', { query: null });
  const log = await readFile(path.join(app.dataDir, 'logs', 'tessavol.log'), 'utf8');
  return { notes: notes.ok, log };
}

test('a second start hands over to the running window and exits without writing', async () => {
  const before = await dataFolderState();
  const started = Date.now();
  const { exit, stderr } = await secondStart(busAddress);
  assert.equal(exit, 0, stderr);
  assert.ok(Date.now() - started < 10_000, `the second start took ${Date.now() - started} ms`);
  assert.deepEqual(await dataFolderState(), before);
  assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true });
});

test('with no session bus to reach the window, it says Varnu is already open', async () => {
  const before = await dataFolderState();
  const { exit, stderr } = await secondStart('unix:path=/nonexistent/bus', async (child) => {
    const dialog = await waitFor(
      () => xdotool(app, 'search', '--onlyvisible', '--pid', String(child.pid)).then((r) => r.stdout.trim()),
      { message: 'the second start\'s message' },
    );
    await xdotool(app, 'windowfocus', '--sync', dialog.split('\n')[0], 'key', 'Return');
  });
  assert.equal(exit, 0);
  assert.match(stderr, /Varnu is already open\./);
  assert.deepEqual(await dataFolderState(), before);
  assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true });
});
