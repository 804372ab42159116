// Crash safety of the real program. Each round starts the program on the same data folder,
// checks what the previous rounds left, drives writes through the page's bridge (a note saved
// while typing, words saved, graded and answered in review, a backup imported and exported) and
// kills the whole process tree with SIGKILL at a random moment. A check finds:
//   - a database whose PRAGMA integrity_check is not "ok";
//   - a write the page saw acknowledged that is not there after the restart;
//   - a temporary file left in the data folder or in the folders backups are read from and
//     written to (any name starting with a dot or holding "tmp").
// One Xvfb serves every round; each round has a WebKitWebDriver of its own, killed with the
// program, so that no round inherits a driver still waiting for a program that died.
//
//   const report = await crashRounds({ kills: 200, seed: 7, log: console.log });

import { execFile } from 'node:child_process';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { makeHome, openSession, requestSession, startWebDriver, startXvfb, stopProcess } from './harness.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const WORDS_PER_ROUND = 8;
const OUTCOMES = ['again', 'difficult', 'learned'];

// A small seeded generator, so that a failing run can be repeated with its seed.
export function randomSource(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Every process below root (root itself excluded), read from the children lists of /proc.
export async function descendants(root) {
  const tree = [];
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    for (const task of await readdir(`/proc/${pid}/task`).catch(() => [])) {
      const children = await readFile(`/proc/${pid}/task/${task}/children`, 'utf8').catch(() => '');
      for (const child of children.split(' ').filter(Boolean).map(Number)) {
        tree.push(child);
        pending.push(child);
      }
    }
  }
  return tree;
}

export async function alive(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
  return stat !== '' && stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
}

function signal(pid, name) {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

// SIGKILLs root and every process below it (the driver, the program and its WebKit processes)
// and waits until none of them runs any more. The tree is frozen first, so that no process
// started while it is read escapes the kill.
export async function killTree(root) {
  const tree = new Set([root]);
  signal(root, 'SIGSTOP');
  for (let grown = true; grown; ) {
    grown = false;
    for (const pid of await descendants(root)) {
      if (tree.has(pid)) continue;
      signal(pid, 'SIGSTOP');
      tree.add(pid);
      grown = true;
    }
  }
  for (const pid of tree) signal(pid, 'SIGKILL');
  for (const pid of tree) while (await alive(pid)) await sleep(5);
  return tree.size;
}

async function sqlite(database, sql) {
  const { stdout } = await run('sqlite3', ['-json', database, sql], { maxBuffer: 64 << 20 });
  return stdout.trim() === '' ? [] : JSON.parse(stdout);
}

// Files under folder whose name marks them as temporary; their paths.
export async function temporaryFiles(folder) {
  const found = [];
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true }).catch(() => [])) {
    if (entry.name.startsWith('.') || /tmp/i.test(entry.name))
      found.push(path.join(entry.path ?? entry.parentPath ?? folder, entry.name));
  }
  return found;
}

// A merge-mode backup that brings two notes and a word of its own, all new to the notebook.
function backupOf(round) {
  const note = (n) => ({
    id: `imported-${round}-${n}`,
    title: `Imported ${round}.${n}`,
    contentHtml: `<p>imported ${round} ${n}</p>`,
    contentText: `imported ${round} ${n}`,
    wordCount: 3,
    charCount: 12,
    isFavorite: false,
    isListening: false,
    audioPath: null,
    createdAt: 1_700_000_000_000 + round,
    updatedAt: 1_700_000_000_000 + round,
  });
  return {
    format: 'tessavol.backup',
    version: 4,
    appVersion: '0.1.0',
    exportedAt: 1_700_000_000_000,
    notes: [note(0), note(1)],
    vocabulary: [
      {
        id: `imported-word-${round}`,
        word: `imported${round}`,
        status: 'new',
        isFavorite: false,
        reviewEase: 2.5,
        reviewIntervalDays: 0,
        reviewRepetitions: 0,
        createdAt: 1_700_000_000_000 + round,
        updatedAt: 1_700_000_000_000 + round,
        tags: [],
      },
    ],
  };
}

// The page's side of a round: three writers run side by side until the process dies, and every
// answer the page sees is pushed to window.__crashAcks (failures too, as { kind: 'error' }).
const WORKLOAD = `
  const [plan, done] = arguments;
  const bridge = window.__TESSAVOL__;
  const acks = (window.__crashAcks = []);
  const call = (cmd, args) => bridge.invoke(cmd, args);
  const report = (kind) => (error) => acks.push({ kind: 'error', writer: kind, error: JSON.stringify(error) });
  (async () => {
    for (let rev = plan.rev; ; rev++) {
      const text = 'typed revision ' + rev;
      await call('notes_save', { id: plan.noteId, patch: { contentHtml: '<p>' + text + '</p>', contentText: text } });
      acks.push({ kind: 'note', rev });
    }
  })().catch(report('note'));
  (async () => {
    for (let k = 0; k < plan.words; k++) {
      const word = 'round' + plan.round + 'word' + k;
      const item = await call('vocabulary_save', { input: { word, translation: 'soʻz' } });
      acks.push({ kind: 'word', id: item.id });
      await call('review_grade', { id: item.id, outcome: plan.outcomes[k % plan.outcomes.length] });
      acks.push({ kind: 'grade', id: item.id });
      const attemptId = 'round' + plan.round + 'attempt' + k;
      await call('review_submit', { input: { attemptId, wordId: item.id, mode: 'scheduled',
        exerciseType: 'recognition', answer: item.id, hintUsed: false } });
      acks.push({ kind: 'submit', id: item.id, attemptId });
    }
  })().catch(report('words'));
  (async () => {
    await call('backup_import', { path: plan.importPath, mode: 'merge' });
    acks.push({ kind: 'import', round: plan.round });
    for (;;) {
      await call('backup_export', { path: plan.exportPath });
      acks.push({ kind: 'export' });
    }
  })().catch(report('backup'));
  done(true);`;

// What the acknowledged writes promise about the notebook.
class Expected {
  constructor() {
    this.noteRev = 0;
    this.words = new Set();
    this.reviews = new Map(); // word id -> acknowledged review rows
    this.attempts = new Set();
    this.importedRounds = [];
    this.exported = false;
  }

  absorb(acks) {
    for (const ack of acks) {
      if (ack.kind === 'error') throw new Error(`a write failed: ${ack.writer}: ${ack.error}`);
      if (ack.kind === 'note') this.noteRev = Math.max(this.noteRev, ack.rev);
      if (ack.kind === 'word') this.words.add(ack.id);
      if (ack.kind === 'grade' || ack.kind === 'submit')
        this.reviews.set(ack.id, (this.reviews.get(ack.id) ?? 0) + 1);
      if (ack.kind === 'submit') this.attempts.add(ack.attemptId);
      if (ack.kind === 'import') this.importedRounds.push(ack.round);
      if (ack.kind === 'export') this.exported = true;
    }
  }
}

class CrashRig {
  constructor(home) {
    this.home = home;
    this.dataDir = path.join(home, 'data', 'app.tessavol.desktop');
    this.database = path.join(this.dataDir, 'tessavol.db');
    this.importDir = path.join(home, 'Documents', 'imports');
    this.exportDir = path.join(home, 'Documents', 'exports');
    this.exportPath = path.join(this.exportDir, 'notebook.json');
    this.expected = new Expected();
    this.problems = [];
  }

  problem(round, text) {
    this.problems.push(`round ${round}: ${text}`);
  }

  // Checks the notebook the restarted program opened against every acknowledged write.
  async verify(app, round) {
    const integrity = await sqlite(this.database, 'PRAGMA integrity_check');
    if (integrity.length !== 1 || integrity[0].integrity_check !== 'ok')
      this.problem(round, `integrity_check: ${JSON.stringify(integrity)}`);

    const expected = this.expected;
    const note = await app.invoke('notes_get', { id: this.noteId });
    const rev = Number(/typed revision (\d+)/.exec(note.ok?.contentText ?? '')?.[1] ?? 0);
    if (rev < expected.noteRev) this.problem(round, `the note holds revision ${rev}, acknowledged ${expected.noteRev}`);
    this.nextRev = Math.max(rev, expected.noteRev) + 1;

    const words = new Set((await sqlite(this.database, 'SELECT id FROM vocabulary')).map((r) => r.id));
    for (const id of expected.words) if (!words.has(id)) this.problem(round, `acknowledged word ${id} is missing`);
    const reviews = new Map(
      (await sqlite(this.database, 'SELECT vocabulary_id AS id, COUNT(*) AS n FROM review_history GROUP BY 1')).map(
        (r) => [r.id, r.n],
      ),
    );
    for (const [id, n] of expected.reviews)
      if ((reviews.get(id) ?? 0) < n) this.problem(round, `word ${id} has ${reviews.get(id) ?? 0} reviews, acknowledged ${n}`);
    const attempts = new Set(
      (await sqlite(this.database, 'SELECT attempt_id FROM review_history WHERE attempt_id IS NOT NULL')).map(
        (r) => r.attempt_id,
      ),
    );
    for (const id of expected.attempts) if (!attempts.has(id)) this.problem(round, `review answer ${id} is missing`);
    const notes = new Set((await sqlite(this.database, 'SELECT id FROM notes')).map((r) => r.id));
    for (const r of expected.importedRounds) {
      for (const id of [`imported-${r}-0`, `imported-${r}-1`])
        if (!notes.has(id)) this.problem(round, `imported note ${id} is missing`);
      if (!words.has(`imported-word-${r}`)) this.problem(round, `imported word of round ${r} is missing`);
    }

    if (expected.exported) {
      const text = await readFile(this.exportPath, 'utf8').catch((error) => String(error));
      let format;
      try {
        format = JSON.parse(text).format;
      } catch {
        format = undefined;
      }
      if (format !== 'tessavol.backup') this.problem(round, `the exported backup is not whole: ${text.slice(0, 80)}`);
    }

    for (const folder of [this.dataDir, this.importDir, this.exportDir])
      for (const file of await temporaryFiles(folder)) this.problem(round, `left-over temporary file ${file}`);
  }
}

// Kills the program while it starts (opening and recovering the database, migrating, loading
// the page): the session is asked for and the tree dies at a random moment of the next 1.5 s.
async function killWhileStarting(display, home, random) {
  const { driver, driverUrl } = await startWebDriver(display, home);
  const asking = requestSession(driverUrl).catch(() => undefined);
  await sleep(Math.floor(random() * 1500));
  await killTree(driver.pid);
  await asking;
}

// One round of writes from the page, cut short by a kill at a random moment.
async function writeUntilKilled(crash, app, round, random, maxDelayMs) {
  const importPath = path.join(crash.importDir, `backup-${round}.json`);
  await writeFile(importPath, JSON.stringify(backupOf(round)));
  await app.executeAsync(WORKLOAD, {
    round,
    noteId: crash.noteId,
    rev: crash.nextRev,
    words: WORDS_PER_ROUND,
    outcomes: OUTCOMES,
    importPath,
    exportPath: crash.exportPath,
  });
  await sleep(Math.floor(random() * maxDelayMs));
  // The acknowledgements are taken, then the tree dies at once: what the page saw in
  // between is not checked, everything taken must survive.
  const acks = await app.execute('return window.__crashAcks.splice(0);');
  await killTree(app.driver.pid);
  crash.expected.absorb(acks);
  await rm(importPath, { force: true });
}

// Runs kills rounds and a last start that checks the final state. Answers
// { kills, seconds, problems, seed, words, noteRevision, imports }.
export async function crashRounds({ kills, seed = Date.now() % 1_000_000, maxDelayMs = 1200, log = () => {} }) {
  const random = randomSource(seed);
  const started = Date.now();
  const home = await makeHome(async (home) => {
    await mkdir(path.join(home, 'Documents', 'imports'), { recursive: true });
    await mkdir(path.join(home, 'Documents', 'exports'), { recursive: true });
  });
  const crash = new CrashRig(home);
  let xvfb;
  let driver; // the running round's WebKitWebDriver
  try {
    let display;
    ({ process: xvfb, display } = await startXvfb());
    for (let round = 0; round <= kills; round++) {
      const rig = { xvfb, display, home, ...(await startWebDriver(display, home)) };
      driver = rig.driver;
      const app = await openSession(rig).catch((error) => {
        throw new Error(`round ${round}: the program did not come up after the last kill: ${error.message}`);
      });
      await app.command('POST', '/timeouts', { script: 60_000 });
      if (round === 0) {
        const note = await app.invoke('notes_create', { input: { title: 'Typed while the power fails' } });
        if (!note.ok) throw new Error(`notes_create: ${JSON.stringify(note.err)}`);
        crash.noteId = note.ok.id;
        crash.nextRev = 1;
      } else {
        await crash.verify(app, round);
      }
      if (round === kills) break;
      if (round % 10 === 9) {
        // Every tenth kill lands while the program starts instead.
        await killTree(driver.pid);
        await killWhileStarting(display, home, random);
      } else {
        await writeUntilKilled(crash, app, round, random, maxDelayMs);
      }
      if ((round + 1) % 25 === 0) log(`${round + 1} kills, ${((Date.now() - started) / 1000).toFixed(0)} s`);
    }
  } finally {
    if (driver) await killTree(driver.pid);
    await stopProcess(xvfb);
    await rm(home, { recursive: true, force: true });
  }
  return {
    kills,
    seed,
    seconds: (Date.now() - started) / 1000,
    problems: crash.problems,
    words: crash.expected.words.size,
    reviews: crash.expected.attempts.size,
    noteRevision: crash.expected.noteRev,
    imports: crash.expected.importedRounds.length,
  };
}
