// Start-up failures of the real program, run without WebDriver: each ends the process with its
// message on standard error.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { binary, startXvfb, stopProcess, waitFor } from './harness.mjs';

let xvfb;
let home;
before(async () => {
  xvfb = await startXvfb();
  home = await mkdtemp(path.join(tmpdir(), 'tessavol-startup-'));
});
after(async () => {
  await stopProcess(xvfb?.process);
  await rm(home, { recursive: true, force: true });
});

// Starts the program with exactly env; answers the child and a promise of { signal, code, stderr }.
function launch(env) {
  const child = spawn(binary, [], { env: { PATH: process.env.PATH, NO_AT_BRIDGE: '1', ...env } });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
  return { child, ended };
}

const xdotool = (display, ...args) => promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: display } });

test('a database that cannot be opened shows the dialog, then setup aborts with its error', async () => {
  const data = path.join(home, 'broken');
  await mkdir(path.join(data, 'app.tessavol.desktop', 'tessavol.db'), { recursive: true });
  const { child, ended } = launch({ DISPLAY: xvfb.display, HOME: home, XDG_DATA_HOME: data });
  try {
    const dialog = await waitFor(
      () => xdotool(xvfb.display, 'search', '--name', '^Tessavol could not start$').then((r) => r.stdout.trim()),
      { message: 'the error dialog' },
    );
    await xdotool(xvfb.display, 'windowfocus', '--sync', dialog.split('\n')[0], 'key', 'Return');
    const { signal, stderr } = await ended;
    assert.equal(signal, 'SIGABRT');
    assert.match(
      stderr,
      /^Failed to setup app: error encountered during setup hook: Could not read or write local data: unable to open database file$/m,
    );
  } finally {
    await stopProcess(child);
  }
});

test('without HOME or XDG_DATA_HOME the program does not start', async () => {
  const { signal, stderr } = await launch({ DISPLAY: xvfb.display }).ended;
  assert.equal(signal, 'SIGABRT');
  assert.match(stderr, /^failed to start Tessavol: /m);
});

test('without a display GTK cannot start and the program aborts', async () => {
  const { signal, stderr } = await launch({ HOME: home, XDG_DATA_HOME: path.join(home, 'fine') }).ended;
  assert.equal(signal, 'SIGABRT');
  assert.match(stderr, /^failed to initialise GTK: no usable display/m);
});
