// Helpers for driving the interface in the real window: navigation, typing, the native file
// dialogs (answered through xdotool, as a learner would type a path) and restarts that keep the
// data folder.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, readFile, readlink, realpath, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { alive, descendants, killTree } from './crash.mjs';
import { binary, openSession, startApp, startWebDriver, waitFor } from './harness.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Calls a command through the page's bridge and answers its value; a refusal fails the test.
export async function invokeOk(app, command, args) {
  const answer = await app.invoke(command, args);
  assert.ok(!('err' in answer), `${command}: ${JSON.stringify(answer.err)}`);
  return answer.ok;
}

// Writes the notebook's backup to file and answers the parsed document.
export async function exportBackup(app, file) {
  await invokeOk(app, 'backup_export', { path: file });
  return JSON.parse(await readFile(file, 'utf8'));
}

// Exports the notebook to file, lets change edit each word, and brings it back through a
// replacing import.
export async function replaceNotebook(app, file, change) {
  const backup = await exportBackup(app, file);
  for (const item of backup.vocabulary) change(item);
  await writeFile(file, JSON.stringify(backup));
  await invokeOk(app, 'backup_import', { path: file, mode: 'replace' });
}

// The program's variables that point every online service at a port on 127.0.0.1 that nothing
// listens on: each connection is refused at once, as with no internet.
export async function servicesOutOfReach() {
  const port = await new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port: free } = server.address();
      server.close(() => resolve(free));
    });
  });
  const dead = `http://127.0.0.1:${port}`;
  return Object.fromEntries(
    ['FREE_DICTIONARY', 'WIKTIONARY', 'GOOGLE_TRANSLATE', 'MY_MEMORY', 'AI_MODEL'].map((name) => [`TESSAVOL_E2E_${name}_URL`, dead]),
  );
}

// The page's text of the first element matching css, or null.
export function textOf(app, css) {
  return app.execute('const e = document.querySelector(arguments[0]); return e ? e.innerText : null;', css);
}

export function waitForElement(app, css, message = css) {
  return waitFor(() => app.execute('return !!document.querySelector(arguments[0]);', css), { message });
}

export async function clickCss(app, css) {
  await waitForElement(app, css);
  await app.click(await app.find(css));
}

// Clicks an element that closes the window. The window may be gone before WebDriver answers the
// click, so an error counts only while the window is still there.
export async function clickToClose(app, css) {
  await waitForElement(app, css);
  try {
    await app.click(await app.find(css));
  } catch (error) {
    const gone = await waitFor(() => app.command('GET', '/title').then(() => false, () => true), {
      timeoutMs: 10000,
      message: 'the window to close',
    }).catch(() => false);
    if (!gone) throw error;
  }
}

// Clicks the first element matching css whose text contains text.
export async function clickText(app, css, text) {
  await waitFor(
    () =>
      app.execute(
        `const e = [...document.querySelectorAll(arguments[0])].find((e) => e.innerText.includes(arguments[1]));
         if (!e) return false;
         e.scrollIntoView({ block: 'center' });
         e.click();
         return true;`,
        css,
        text,
      ),
    { message: `${css} with "${text}"` },
  );
}

export function goTo(app, screen) {
  return clickCss(app, `.sidebar__item[title="${screen}"]`);
}

export async function typeInto(app, css, text) {
  await waitForElement(app, css);
  await app.type(await app.find(css), text);
}

// The review card shown and the word among words ({ word, translation, example? }) it asks
// about; a fill-in card shows the word's example with the word blanked out.
export async function currentReviewCard(app, words) {
  await waitForElement(app, '.review-card', 'a card');
  const card = await app.execute(`
    const c = document.querySelector('.review-card');
    return { type: c.dataset.type, prompt: c.querySelector('.review-card__prompt').innerText,
             progress: c.querySelector('.review-card__top .muted').innerText };`);
  const word = words.find(
    (w) => card.prompt.includes(w.word) || (w.example && card.prompt.includes(w.example.replace(w.word, '_____'))),
  );
  assert.ok(word, `a card about one of the words: ${card.prompt}`);
  return { ...card, word };
}

// Answers a card the fixed rules check as a learner who knows the word: a click on its meaning
// among the choices, or the meaning (the word itself in a gap) typed and sent with Enter. Then
// goes on with Next to the next card or the summary.
export async function answerReviewCardRightly(app, { type, word, progress }) {
  if (type === 'recognition') {
    const place = await app.execute(
      "return [...document.querySelectorAll('.review-card__choices .choice')].findIndex((c) => c.innerText.includes(arguments[0]));",
      word.translation,
    );
    assert.ok(place >= 0, `the meaning of ${word.word} among the choices`);
    await clickCss(app, `.review-card__choices .choice:nth-child(${place + 1})`);
  } else {
    assert.ok(type === 'activeRecall' || type === 'fillBlank', `a card checked here for ${word.word}, not ${type}`);
    await typeInto(app, '.review-card__field', type === 'activeRecall' ? word.translation : word.word);
    await app.typeToFocused('\uE007');
  }
  await waitForElement(app, '.feedback--correct', `the right answer about ${word.word}`);
  await clickCss(app, '.feedback .button--primary');
  await waitForCardAfter(app, progress);
}

// Waits until the session has gone on from the card at progress ("2 of 5"): the next card or the
// summary shows.
export function waitForCardAfter(app, progress) {
  return waitFor(
    () => app.execute(
      "return !!document.querySelector('.review__summary') || document.querySelector('.review-card__top .muted')?.innerText !== arguments[0]",
      progress,
    ),
    { message: 'the next card or the summary' },
  );
}

// Waits until the notice corner shows a message containing text, and answers the notice's text.
export function waitForNotice(app, text) {
  return waitFor(
    () =>
      app.execute(
        `const n = [...document.querySelectorAll('.notice')].find((n) => n.innerText.includes(arguments[0]));
         return n ? n.innerText : false;`,
        text,
      ),
    { message: `a notice saying "${text}"` },
  );
}

export function xdotool(app, ...args) {
  return run('xdotool', args, { env: { ...process.env, DISPLAY: app.display } });
}

// Waits for the native window titled title, focuses it and presses Return.
export async function pressReturnIn(app, title) {
  const found = await waitFor(
    () => xdotool(app, 'search', '--onlyvisible', '--name', `^${title}$`).then((r) => r.stdout.trim()),
    { message: `the window "${title}"` },
  );
  await xdotool(app, 'windowfocus', '--sync', found.split('\n')[0], 'key', 'Return');
}

// Answers the native file dialog titled title with filePath, typed into its location field as a
// learner would (Ctrl+L opens it in an open dialog; a save dialog's name field takes a whole
// path). Typing is tried again while the dialog stays open, in case early keys were lost.
export async function answerFileDialog(app, title, filePath, { save = false } = {}) {
  const find = () => xdotool(app, 'search', '--onlyvisible', '--name', `^${title}$`);
  const found = await waitFor(() => find().catch(() => undefined), { message: `the dialog "${title}"` });
  const window = found.stdout.trim().split('\n')[0];
  for (let attempt = 0; attempt < 3; attempt++) {
    await sleep(500);
    await xdotool(app, 'windowfocus', '--sync', window);
    if (!save) await xdotool(app, 'key', '--clearmodifiers', 'ctrl+l');
    await sleep(300);
    await xdotool(app, 'key', '--clearmodifiers', 'ctrl+a');
    await xdotool(app, 'type', '--delay', '20', filePath);
    await sleep(300);
    await xdotool(app, 'key', 'Return');
    const closed = await waitFor(() => find().then(() => false, () => true), { timeoutMs: 5000 }).catch(() => false);
    if (closed) return;
  }
  throw new Error(`the dialog "${title}" did not take ${filePath}`);
}

// Ends the program, keeps its data folder and starts it again on the same data.
export async function restart(app) {
  const kept = await mkdtemp(path.join(tmpdir(), 'tessavol-e2e-data-'));
  await app.command('DELETE', '').catch(() => {});
  await sleep(500);
  await cp(app.dataDir, kept, { recursive: true });
  await app.stop();
  try {
    return await startApp({
      prepare: (home) => cp(kept, path.join(home, 'data', 'app.tessavol.desktop'), { recursive: true }),
    });
  } finally {
    await rm(kept, { recursive: true, force: true });
  }
}

// Kills the program and everything it started with SIGKILL, as a crash or a power cut would end
// it, and starts it again on the same home and display; answers the new session.
export async function killAndRestart(app) {
  await killTree(app.driver.pid);
  const { xvfb, display, home } = app;
  return openSession({ xvfb, display, home, ...(await startWebDriver(display, home)) });
}

// Sends the program (not its driver or WebKit's processes) the signal, and waits until it has
// ended; fails when it is still there after timeoutMs.
export async function signalProgram(app, signal, { timeoutMs = 10_000 } = {}) {
  const file = await realpath(binary);
  const program = [];
  for (const pid of await descendants(app.driver.pid)) {
    if ((await readlink(`/proc/${pid}/exe`).catch(() => '')) === file) program.push(pid);
  }
  assert.equal(program.length, 1, `one program below the driver, found ${program.length}`);
  process.kill(program[0], signal);
  await waitFor(async () => !(await alive(program[0])), { timeoutMs, message: `the program to end after ${signal}` });
}

// Sets the window's size and waits until the page has the new width.
export async function setWindowSize(app, width, height) {
  await app.invoke('plugin:window|set_size', { width, height });
  await waitFor(async () => (await app.execute('return window.innerWidth')) === width, { message: `a window ${width} wide` });
}

// The interface has drawn its frame (the page and the bridge are up, and React has rendered).
export function waitForInterface(app) {
  return waitForElement(app, '.sidebar', 'the interface');
}

// A screenshot once the interface's short entrance animations have finished.
export async function settledScreenshot(app, name) {
  await sleep(600);
  return app.screenshot(name);
}

// A one-page PDF whose lines are set in the standard Times-Roman font (not embedded), 16 points,
// from 72 points in, one line every 24 points.
export function pdfWithLines(lines) {
  const content = ['BT', '/F1 16 Tf', '72 720 Td', '24 TL', ...lines.map((l) => `(${l}) Tj T*`), 'ET'].join('\n');
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>',
  ];
  let pdf = '%PDF-1.4\n';
  const offsets = objects.map((object, i) => {
    const at = pdf.length;
    pdf += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  pdf += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}
