// The e2e harness: starts the real program (the tessavol-e2e build) under its own Xvfb display,
// drives it through WebKitWebDriver with the W3C WebDriver protocol, and tears everything down.
//
//   import { startApp } from './harness.mjs';
//   const app = await startApp();          // Xvfb + driver + session with a fresh HOME
//   await app.invoke('settings_get');      // { ok: value } or { err: IPC error or refusal text }
//   await app.screenshot('settings');      // artifacts/settings.png at the repository root
//
// Each startApp has its own display, driver port and HOME, so test files may run in parallel.
//   await app.stop();
//
// The program is found through TESSAVOL_E2E_BINARY (set by ctest), else build/tessavol-e2e.

import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const binary = process.env.TESSAVOL_E2E_BINARY ?? path.join(repoRoot, 'build/tessavol-e2e');
export const artifactsDir = process.env.TESSAVOL_ARTIFACTS ?? path.join(repoRoot, 'artifacts');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls check until it answers something truthy, or fails after timeoutMs with the message.
export async function waitFor(check, { timeoutMs = 20000, intervalMs = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${message}`);
    await sleep(intervalMs);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Xvfb picks a free display itself and reports it on a pipe once it accepts clients.
// Answers { process, display }; stop it with stopProcess(process).
export function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({ process: xvfb, display: `:${text.trim()}` });
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

export function stopProcess(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// One WebDriver session on the real window.
export class App {
  constructor({ xvfb, display, driver, driverUrl, home, sessionId }) {
    Object.assign(this, { xvfb, display, driver, driverUrl, home, sessionId });
    this.dataDir = path.join(home, 'data', 'app.tessavol.desktop');
  }

  // A raw WebDriver command under the session; answers its "value" or throws its error.
  async command(method, route, body) {
    const response = await fetch(`${this.driverUrl}/session/${this.sessionId}${route}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      // A window that stopped answering fails its test instead of holding it until ctest's limit.
      signal: AbortSignal.timeout(280_000),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  // Runs script (a function body; arguments in `arguments`) in the page and answers its value.
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Like execute, but the body calls arguments[arguments.length - 1] with its result.
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // Calls a command through the page's bridge: { ok: answer } or { err: rejection }.
  invoke(command, args = {}) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TESSAVOL__.invoke(arguments[0], arguments[1])
         .then((ok) => done({ ok }), (err) => done({ err }));`,
      command,
      args,
    );
  }

  // Waits until the page has loaded and the bridge exists.
  waitForPage() {
    return waitFor(
      () => this.execute("return document.readyState === 'complete' && typeof window.__TESSAVOL__ === 'object'"),
      { message: 'the page and its bridge' },
    );
  }

  async find(css) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: css });
    return Object.values(element)[0];
  }

  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  type(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }

  // Presses the keys of text one after another on whatever has the focus, as a learner typing
  // would (type focuses its element first). WebDriver key codes such as '\uE007' (Enter) work.
  async typeToFocused(text) {
    const actions = [...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.command('DELETE', '/actions');
  }

  title() {
    return this.command('GET', '/title');
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  // Saves a PNG of the window as the X server shows it to artifacts/<name>.png and answers its
  // path. (WebDriver's own screenshot never answers while WebKit runs without compositing,
  // which is how the program runs, so the harness grabs the screen instead.)
  async screenshot(name) {
    const { x, y, width, height } = await this.windowRect();
    await mkdir(artifactsDir, { recursive: true });
    const file = path.join(artifactsDir, `${name}.png`);
    const crop = `${width}x${height}+${Math.max(0, x)}+${Math.max(0, y)}`;
    await new Promise((resolve, reject) => {
      const grab = spawn('import', ['-window', 'root', '-crop', crop, '+repage', file], {
        env: { ...process.env, DISPLAY: this.display },
        stdio: 'ignore',
      });
      grab.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`import exited with ${code}`))));
      grab.on('error', reject);
    });
    return file;
  }

  async stop() {
    await fetch(`${this.driverUrl}/session/${this.sessionId}`, { method: 'DELETE' }).catch(() => {});
    await stopProcess(this.driver);
    await stopProcess(this.xvfb);
    await rm(this.home, { recursive: true, force: true });
  }
}

// The environment the program runs in (the driver passes its own on): the display, the home and
// its XDG folders, and env's additions.
export function programEnv(display, home, env = {}) {
  return {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    ...env,
  };
}

// Starts WebKitWebDriver on a running display for a prepared home (see startApp); answers
// { driver, driverUrl }.
export async function startWebDriver(display, home, env = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'inherit', 'inherit'],
    env: programEnv(display, home, env),
  });
  const driverUrl = `http://127.0.0.1:${port}`;
  try {
    await waitFor(() => fetch(`${driverUrl}/status`).then((r) => r.ok), { message: 'WebKitWebDriver' });
  } catch (error) {
    await stopProcess(driver);
    throw error;
  }
  return { driver, driverUrl };
}

// Starts Xvfb and WebKitWebDriver for a prepared home; answers
// { xvfb, display, driver, driverUrl, home }.
export async function startDriver(home, env = {}) {
  const { process: xvfb, display } = await startXvfb();
  try {
    return { xvfb, display, home, ...(await startWebDriver(display, home, env)) };
  } catch (error) {
    await stopProcess(xvfb);
    throw error;
  }
}

// The new-session request that makes WebKitWebDriver start the program.
export function requestSession(driverUrl, { timeoutMs = 60000 } = {}) {
  return fetch(`${driverUrl}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
      },
    }),
    signal: AbortSignal.timeout(timeoutMs),
  });
}

// Starts the program in a new session of a running driver and waits for its page and bridge.
export async function openSession(rig) {
  const response = await requestSession(rig.driverUrl);
  const answer = await response.json();
  if (!response.ok) throw new Error(`new session: ${answer.value?.error}: ${answer.value?.message}`);
  const app = new App({ ...rig, sessionId: answer.value.sessionId });
  await app.waitForPage();
  return app;
}

// A fresh temporary HOME with its data, config, cache and runtime folders; prepare(home) runs
// last, e.g. to place a database or active_user.
export async function makeHome(prepare) {
  const home = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-'));
  for (const dir of ['data', 'config', 'cache', 'runtime']) await mkdir(path.join(home, dir), { mode: 0o700 });
  if (prepare) {
    await Promise.resolve()
      .then(() => prepare(home))
      .catch(async (error) => {
        await rm(home, { recursive: true, force: true });
        throw error;
      });
  }
  return home;
}

// Starts Xvfb, WebKitWebDriver and a session on the program with a fresh temporary HOME and
// XDG_DATA_HOME (the data folder is <home>/data/app.tessavol.desktop). env adds variables for
// the program; prepare(home) runs before it starts, e.g. to place a database or active_user.
export async function startApp({ env = {}, prepare } = {}) {
  const home = await makeHome(prepare);
  let rig;
  try {
    rig = await startDriver(home, env);
    return await openSession(rig);
  } catch (error) {
    if (rig) {
      await stopProcess(rig.driver);
      await stopProcess(rig.xvfb);
    }
    await rm(home, { recursive: true, force: true });
    throw error;
  }
}
