// IPC round trips measured in the page of the real program (tessavol-e2e under Xvfb): a small
// command through window.__TESSAVOL__.invoke against a name the bridge refuses (the same trip
// without a command body), and the memory of the program's process tree after 1,000 and after
// 100,000 calls. Writes one JSON object to OUT (the program's log shares standard output).
//
//   TESSAVOL_E2E_BINARY=build-bench/tessavol-e2e node bench/ipc.mjs OUT
//
// WebKit rounds performance.now() to whole milliseconds in a page that is not cross-origin
// isolated, so the calls are timed in batches of ten: each sample is a batch's time per call.

import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { binary, startApp } from '../tests/e2e/harness.mjs';
import { quantile, sortedSamples } from './samples.mjs';

const COMMAND = 'settings_get';
const REFUSED = 'bench_no_such_command';
const TIMED_CALLS = 10_000;
const BATCH = 10;
const WARM_CALLS = 1_000;
const TOTAL_CALLS = 100_000;
const CHUNK = 10_000;

const here = path.dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs calls invocations of name in the page, one after another; with batch, answers each
// batch's milliseconds per call, else nothing. A refused call counts like an answered one.
function run(app, name, calls, batch = 0) {
  return app.executeAsync(
    `const [name, calls, batch, done] = arguments;
     const bridge = window.__TESSAVOL__;
     (async () => {
       const samples = [];
       let batchStart = performance.now();
       for (let i = 1; i <= calls; i++) {
         await bridge.invoke(name, {}).catch(() => {});
         if (batch && i % batch === 0) {
           const now = performance.now();
           samples.push((now - batchStart) / batch);
           batchStart = now;
         }
       }
       return samples;
     })().then(done, (error) => done({ error: String(error) }));`,
    name,
    calls,
    batch,
  );
}

function summary(samples) {
  const sorted = sortedSamples(samples);
  return { median_ms: quantile(sorted, 0.5), p99_ms: quantile(sorted, 0.99), samples: sorted.length };
}

async function treeMemory(app) {
  await sleep(2000); // let the page's garbage collector and the allocator settle
  const { stdout } = await promisify(execFile)('python3', [
    path.join(here, 'proctree.py'),
    String(app.driver.pid),
    path.basename(binary),
  ]);
  return JSON.parse(stdout);
}

const app = await startApp();
try {
  await app.command('POST', '/timeouts', { script: 600_000 });
  const probe = await app.invoke(COMMAND);
  if (!('ok' in probe)) throw new Error(`${COMMAND} failed: ${JSON.stringify(probe.err)}`);

  await run(app, COMMAND, WARM_CALLS);
  const afterWarm = await treeMemory(app);
  const command = summary(await run(app, COMMAND, TIMED_CALLS, BATCH));
  const refused = summary(await run(app, REFUSED, TIMED_CALLS, BATCH));
  for (let done = WARM_CALLS + 2 * TIMED_CALLS; done < TOTAL_CALLS; done += CHUNK)
    await run(app, COMMAND, Math.min(CHUNK, TOTAL_CALLS - done));
  const afterAll = await treeMemory(app);

  await writeFile(
    process.argv[2],
    JSON.stringify({
      command: { name: COMMAND, ...command },
      refused: { name: REFUSED, ...refused },
      memory: { calls_first: WARM_CALLS, first: afterWarm, calls_last: TOTAL_CALLS, last: afterAll },
    }),
  );
} finally {
  await app.stop();
}
