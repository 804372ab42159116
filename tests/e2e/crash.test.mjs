// Crash safety: the program is killed (SIGKILL, the whole process tree) at random moments while
// the page writes, and restarted on the same data folder each time; nothing acknowledged may be
// lost, the database must stay sound and no temporary file may be left behind (see crash.mjs).
// TESSAVOL_CRASH_KILLS sets the number of kills (200 here; tests/reliability/crash-long runs
// 1,000), TESSAVOL_CRASH_SEED repeats a run.

import assert from 'node:assert/strict';
import test from 'node:test';

import { crashRounds } from './crash.mjs';

const kills = Number(process.env.TESSAVOL_CRASH_KILLS ?? 200);
const seed = process.env.TESSAVOL_CRASH_SEED ? Number(process.env.TESSAVOL_CRASH_SEED) : undefined;

test(`${kills} kills while writing lose nothing acknowledged and leave no temporary file`, async () => {
  const report = await crashRounds({ kills, seed, log: (line) => console.log(line) });
  console.log(
    `${report.kills} kills in ${report.seconds.toFixed(0)} s (seed ${report.seed}): note revision ` +
      `${report.noteRevision}, ${report.words} words, ${report.reviews} review answers, ` +
      `${report.imports} imports acknowledged and found again`,
  );
  assert.deepEqual(report.problems, []);
  assert.ok(report.words > 0 && report.reviews > 0 && report.imports > 0, 'the rounds wrote something');
});
