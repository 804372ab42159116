// The window, the page it serves and the IPC bridge, on the real program under Xvfb.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.stop();
});

// Answers status, content type, policy header and body of a request made by the page itself.
function pageFetch(url) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     fetch(arguments[0]).then(async (r) => done({
       status: r.status,
       type: r.headers.get('content-type'),
       policy: r.headers.get('content-security-policy'),
       body: await r.text(),
     }), (e) => done({ failed: String(e) }));`,
    url,
  );
}

describe('window main', () => {
  test('is titled Varnu and opens at 1280 x 840', async () => {
    assert.deepEqual(await app.invoke('plugin:window|title'), { ok: 'Varnu' });
    assert.equal(await app.title(), 'Varnu');
    const rect = await app.windowRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 840);
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), { ok: { width: 1280, height: 840 } });
    assert.deepEqual(await app.invoke('plugin:window|is_decorated'), { ok: false });
  });

  test('is never made smaller than 880 x 560', async () => {
    assert.deepEqual(await app.invoke('plugin:window|set_size', { width: 400, height: 300 }), { ok: null });
    await waitForSize(880, 560);
    await app.invoke('plugin:window|set_size', { width: 1280, height: 840 });
    await waitForSize(1280, 840);
  });

  test('takes the floating writing shape and gives it back', async () => {
    const call = async (command, args) => (await app.invoke(`plugin:window|${command}`, args)).ok;
    const monitor = await call('current_monitor');
    assert.ok(monitor.workArea.size.width >= 1280, JSON.stringify(monitor));
    assert.equal(typeof monitor.scaleFactor, 'number');
    const before = await call('outer_position');

    await call('set_min_size', { width: 340, height: 280 });
    await call('set_decorations', { value: true });
    await call('set_size', { width: 460, height: 420 });
    await call('set_always_on_top', { value: true });
    const margin = 24 * monitor.scaleFactor;
    const corner = {
      x: monitor.workArea.position.x + monitor.workArea.size.width - 460 - margin,
      y: monitor.workArea.position.y + monitor.workArea.size.height - 420 - margin,
    };
    await call('set_position', corner);
    await call('set_focus');
    await waitForSize(460, 420);
    assert.deepEqual(
      [await call('is_decorated'), await call('is_always_on_top'), await call('outer_position')],
      [true, true, corner],
    );

    await call('set_always_on_top', { value: false });
    await call('set_decorations', { value: false });
    await call('set_min_size', { width: 880, height: 560 });
    await call('set_size', { width: 1280, height: 840 });
    await call('set_position', before);
    await waitForSize(1280, 840);
    assert.deepEqual(
      [await call('is_decorated'), await call('is_always_on_top'), await call('outer_position')],
      [false, false, before],
    );
  });

  test('draws the page on the background of its theme (screenshot in artifacts/window.png)', async () => {
    // The default theme follows the desktop: dark draws on #0E1116, light on #EEF0F3.
    const dark = await app.execute("return matchMedia('(prefers-color-scheme: dark)').matches");
    const file = await app.screenshot('window');
    // ImageMagick reads the colour of the window's top-left pixel, part of the page's background.
    const pixel = execFileSync('convert', [file, '-format', '%[hex:p{2,2}]', 'info:-']).toString().trim();
    assert.equal(pixel.slice(0, 6).toUpperCase(), dark ? '0E1116' : 'EEF0F3');
  });
});

async function waitForSize(width, height) {
  for (let i = 0; i < 50; i++) {
    const { ok } = await app.invoke('plugin:window|inner_size');
    if (ok.width === width && ok.height === height) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.deepEqual((await app.invoke('plugin:window|inner_size')).ok, { width, height });
}

describe('the app scheme', () => {
  test('answers "/" and an unknown path with the page and its content security policy', async () => {
    const page = await pageFetch('/index.html');
    assert.equal(page.status, 200);
    assert.match(page.type, /^text\/html/);
    assert.match(page.policy, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+; style-src 'self' 'unsafe-inline'; /);
    assert.match(page.policy, /; object-src 'none'; base-uri 'self'; form-action 'none'; frame-src [^;]+; worker-src 'self' blob:$/);
    for (const url of ['/', '/no/such/screen']) {
      const answer = await pageFetch(url);
      assert.equal(answer.status, 200, url);
      assert.equal(answer.policy, page.policy, url);
      assert.equal(answer.body, page.body, url);
    }
  });
});

describe('the IPC bridge', () => {
  const refusals = [
    ['Notes_get', {}, 'Command Notes_get not found'],
    ['plugin:window|destroy', {}, 'Command plugin:window|destroy not allowed by ACL'],
    ['plugin:window|set_title', { title: 'x' }, 'Command plugin:window|set_title not allowed by ACL'],
    ['plugin:dialog|confirm', { message: 'Sure?' }, 'Command plugin:dialog|confirm not allowed by ACL'],
    ['plugin:fs|read_file', { path: '/etc/passwd' }, 'Command plugin:fs|read_file not allowed by ACL'],
    ['plugin:google-auth|sign_in', { payload: {} }, 'Command plugin:google-auth|sign_in not allowed by ACL'],
    ['plugin:shell|execute', {}, 'plugin shell not found'],
    ['plugin:opener|open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
    ['plugin:window|set_size', { width: 'wide' }, 'invalid args `width` for command `set_size`: invalid type: string "wide", expected i64'],
  ];
  for (const [command, args, text] of refusals) {
    test(`refuses ${command} with "${text}"`, async () => {
      assert.deepEqual(await app.invoke(command, args), { err: text });
    });
  }

  test('passes the app\'s own commands to the dispatcher', async () => {
    const settings = await app.invoke('settings_get');
    assert.equal(settings.ok.translationTargetLang, 'uz');
    assert.deepEqual(await app.invoke('notes_get'), {
      err: 'invalid args `id` for command `notes_get`: command notes_get missing required key id',
    });
  });

  test('hands a bytes payload to the command, whose readers refuse it', async () => {
    const rejection = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TESSAVOL__.invoke('notes_get', new Uint8Array([1, 2, 3])).then(() => done('resolved'), done);`,
    );
    assert.equal(
      rejection,
      'invalid args `id` for command `notes_get`: command notes_get expected a value for key id but the IPC call used a bytes payload',
    );
  });

  test('rejects with the IPC error object, keys in order', async () => {
    const rejection = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__TESSAVOL__.invoke('notes_get', { id: 'no-such-note' })
         .then(() => done('resolved'), (err) => done(JSON.stringify(err)));`,
    );
    assert.equal(rejection, '{"code":"NOT_FOUND","message":"That note could not be found","transient":false}');
  });

  test('answers the app group', async () => {
    assert.deepEqual(await app.invoke('plugin:app|name'), { ok: 'Varnu' });
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: '1.0.3' });
  });

  test('window.confirm is refused and reads as false', async () => {
    assert.equal(await app.execute('return window.confirm("Delete everything?")'), false);
  });

  test('a message with a wrong invoke key is refused and reaches no command', async () => {
    const refused = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.tessavol
         .postMessage({ key: '00000000000000000000', cmd: 'plugin:window|set_size', json: '{"width":900,"height":600}' })
         .then((ok) => done({ ok }), (err) => done({ err: String(err.message ?? err) }));`,
    );
    assert.deepEqual(refused, { err: 'IPC message refused: invalid invoke key' });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), { ok: { width: 1280, height: 840 } });
  });

  test('events emitted to the page reach its listeners as JSON data', async () => {
    const received = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const stop = window.__TESSAVOL__.listen('dictionary-enriched', (event) => { stop(); done(event); });
       window.__TESSAVOL__.invoke('plugin:event|emit', { event: 'dictionary-enriched', payload: "it's </script> \\u2028" });`,
    );
    assert.deepEqual(received, { event: 'dictionary-enriched', payload: "it's </script> \u2028" });
  });
});

// Under WebDriver, WebKit lets the automation session decide every camera and microphone
// request itself (it grants them), so the microphone-only rule is covered by the unit table of
// permission_allowed; here the webview's handler shows that it denies the other kinds.
describe('permission requests', () => {
  test('notifications and geolocation are denied', async () => {
    const results = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       Notification.requestPermission().then((notifications) =>
         navigator.geolocation.getCurrentPosition(
           () => done({ notifications, geolocation: 'granted' }),
           (error) => done({ notifications, geolocation: error.code === error.PERMISSION_DENIED ? 'denied' : error.message })));`,
    );
    assert.deepEqual(results, { notifications: 'denied', geolocation: 'denied' });
  });
});

describe('the asset scheme', () => {
  test('serves the media and readable kinds only, never the database or a link to it', async () => {
    const dir = path.join(app.home, 'files');
    await mkdir(dir);
    await writeFile(path.join(dir, 'story.txt'), 'Once upon a time');
    await writeFile(path.join(dir, 'tessavol.db'), 'SQLite format 3');
    await symlink(path.join(dir, 'tessavol.db'), path.join(dir, 'song.mp3'));
    const asset = (name) => `asset://localhost/${encodeURIComponent(path.join(dir, name))}`;

    const story = await pageFetch(asset('story.txt'));
    assert.deepEqual([story.status, story.type, story.body], [200, 'text/plain', 'Once upon a time']);
    assert.equal((await pageFetch(asset('tessavol.db'))).status, 403);
    assert.equal((await pageFetch(asset('song.mp3'))).status, 403);
    assert.equal((await pageFetch(asset('missing.mp3'))).status, 404);
  });
});

describe('local media', () => {
  test('the page plays a WAV file through the media server', async () => {
    const wav = path.join(app.home, 'tone.wav');
    execFileSync('sox', ['-n', '-r', '44100', '-c', '1', wav, 'synth', '4', 'sine', '440']);
    const registered = await app.invoke('media_register', { path: wav });
    assert.match(registered.ok, /^http:\/\/127\.0\.0\.1:\d+\/media\/[0-9a-f-]{36}\/tone\.wav$/);

    await app.execute(
      `const audio = document.createElement('audio');
       audio.id = 'player';
       audio.src = arguments[0];
       const button = document.createElement('button');
       button.id = 'play';
       button.textContent = 'Play';
       button.style = 'position: fixed; top: 8px; left: 8px';
       button.onclick = () => audio.play().catch((error) => { window.playFailure = String(error); });
       document.body.append(audio, button);`,
      registered.ok,
    );
    // Playback needs a user gesture; the WebDriver click is one.
    await app.click(await app.find('#play'));
    const times = [];
    for (let i = 0; i < 40 && times.length < 2; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      const [time, failure] = await app.execute(`return [document.getElementById('player').currentTime, window.playFailure]`);
      assert.equal(failure, null);
      if (time > 0 && (times.length === 0 || time > times[0])) times.push(time);
    }
    assert.equal(times.length, 2, 'currentTime advanced');
    await app.execute(`document.getElementById('player').pause(); document.getElementById('play').remove();`);
  });
});

describe('link clicks', () => {
  // The page's own listener runs after the shell's and records whether the click was taken.
  const cases = [
    ['tel:+998901234567', '_blank', true],
    ['tel:+998901234567', '', false],
    ['ftp://example.invalid/file', '_blank', false],
    ['#section', '_blank', false],
  ];
  for (const [href, target, taken] of cases) {
    test(`a click on ${href} with target "${target}" is ${taken ? '' : 'not '}handed to the opener`, async () => {
      await app.execute(
        `const link = document.createElement('a');
         link.id = 'link';
         link.href = arguments[0];
         link.target = arguments[1];
         link.textContent = 'link';
         link.style = 'position: fixed; top: 40px; left: 8px';
         document.body.append(link);
         window.linkTaken = undefined;
         window.addEventListener('click', (event) => {
           window.linkTaken = event.defaultPrevented;
           if (!event.defaultPrevented) event.preventDefault();
         }, { once: true });`,
        href,
        target,
      );
      await app.click(await app.find('#link'));
      assert.equal(await app.execute('return window.linkTaken'), taken);
      await app.execute(`document.getElementById('link').remove();`);
    });
  }
});
