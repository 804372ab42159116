// Accounts in the real window against a fake Varnu account server: sign-up, sign-out, a second
// account and back (each sees only its own notes, signed out the computer's own notebook),
// a wrong password, Google sign-in without an OAuth client, the partner socket, and an expired
// session leading back to sign-in.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp, waitFor } from './harness.mjs';
import { startAccountServer } from './studio_fakes.mjs';
import { clickCss, clickText, goTo, settledScreenshot, textOf as rawTextOf, waitForElement, waitForInterface } from './workspace.mjs';

let app;
let server;
before(async () => {
  server = await startAccountServer();
  app = await startApp({ env: { VARNU_API_URL: server.url } });
  await waitForInterface(app);
});
after(async () => {
  await app?.stop();
  await server?.stop();
});

// WebKit's innerText ends a flex item's text with a line feed.
const textOf = async (page, css) => (await rawTextOf(page, css))?.trim() ?? null;
const noteTitles = async () => (await app.invoke('notes_list', { query: null })).ok.map((n) => n.title).sort();
const accountLabel = () => textOf(app, '.titlebar__account');

async function openAccount() {
  await clickCss(app, '.titlebar__account');
  await waitForElement(app, '.account__card');
}

// Replaces what a field holds, as a learner selecting it all and typing would.
async function fill(css, text) {
  await waitForElement(app, css);
  const field = await app.find(css);
  await app.command('POST', `/element/${field}/clear`, {});
  await app.type(field, text);
}

// Fills the form and submits it; the page then reloads on the account's notebook.
async function submitForm(tab, { email, password, name }) {
  await openAccount();
  await clickText(app, '.segmented__option', tab);
  await fill('input[name="email"]', email);
  await fill('input[name="password"]', password);
  if (name) await fill('input[name="displayName"]', name);
  await clickCss(app, '.account__submit');
}

async function signedInAs(name) {
  await waitFor(async () => (await accountLabel()) === name, { message: `signed in as ${name}`, timeoutMs: 30000 });
  await waitForInterface(app);
}

async function signOut() {
  await openAccount();
  await clickText(app, '.account__actions button', 'Sign out');
  await waitFor(async () => (await accountLabel()) === 'Sign in', { message: 'signed out', timeoutMs: 30000 });
  await waitForInterface(app);
}

describe('accounts', () => {
  test('each account keeps its own notebook and signing out returns to this computer\'s', async () => {
    await waitFor(async () => (await accountLabel()) === 'Sign in', { message: 'the sign-in button' });
    await app.invoke('notes_create', { input: { title: 'Kept on this computer' } });
    await openAccount();
    await settledScreenshot(app, 'ui-account-signed-out');

    await submitForm('Create an account', { email: ' Ada@Example.com ', password: 'correct horse', name: 'Ada' });
    await signedInAs('Ada');
    assert.deepEqual(await noteTitles(), [], 'a new account starts with an empty notebook');
    await app.invoke('notes_create', { input: { title: "Ada's note" } });
    const register = server.requests.find((r) => r.path === '/auth/register');
    assert.equal(register.body.email, 'ada@example.com');
    await openAccount();
    await waitForElement(app, '.account__name');
    assert.equal(await textOf(app, '.account__name'), 'Signed in as Ada');
    // The "Share learned meanings" box keeps its text off its border.
    await waitForElement(app, '.account .setting');
    const inset = await app.execute(
      `const box = document.querySelector('.account .setting').getBoundingClientRect();
       return document.querySelector('.account .setting__text').getBoundingClientRect().left - box.left;`,
    );
    assert.ok(inset >= 12, `the text is ${inset}px from the border`);
    await settledScreenshot(app, 'ui-account-signed-in');

    await signOut();
    assert.deepEqual(await noteTitles(), ['Kept on this computer']);

    await submitForm('Create an account', { email: 'bob@example.com', password: 'another secret', name: 'Bob' });
    await signedInAs('Bob');
    assert.deepEqual(await noteTitles(), []);
    await app.invoke('notes_create', { input: { title: "Bob's note" } });

    await signOut();
    await submitForm('Sign in', { email: 'ada@example.com', password: 'correct horse' });
    await signedInAs('Ada');
    assert.deepEqual(await noteTitles(), ["Ada's note"]);
    await goTo(app, 'Notes');
    await waitFor(async () => (await textOf(app, '.note-list'))?.includes("Ada's note"), { message: "Ada's notes on screen" });
    assert.ok(!(await textOf(app, '.note-list')).includes("Bob's note"));
  });

  test('a wrong password and Google sign-in without a client say so in plain words', async () => {
    await signOut();
    await submitForm('Sign in', { email: 'ada@example.com', password: 'wrong password' });
    await waitForElement(app, '.account__card .form-error');
    assert.equal(await textOf(app, '.account__card .form-error'), 'Email or password is incorrect.');
    assert.equal(await accountLabel(), 'Sign in');

    await clickCss(app, '.account__google');
    await waitFor(async () => (await textOf(app, '.account__card .form-error')) === "Google sign-in isn't set up on this computer yet.", {
      message: 'the not-set-up message',
    });
    await settledScreenshot(app, 'ui-account-error');
  });

  test('the partner socket connects, and an expired session leads back to sign-in', async () => {
    await submitForm('Sign in', { email: 'ada@example.com', password: 'correct horse' });
    await signedInAs('Ada');
    await goTo(app, 'Speaking');
    await clickText(app, '.partner-card button', 'Connect');
    await waitFor(async () => (await textOf(app, '.partner-card__status')) === 'Connected to the partner service', { message: 'the partner connection' });
    assert.equal(server.partnerConnections, 1);
    await settledScreenshot(app, 'ui-partner-connected');
    await clickText(app, '.partner-card button', 'Disconnect');

    server.expireSessions();
    await clickText(app, '.partner-card button', 'Connect');
    await waitFor(async () => (await accountLabel()) === 'Session expired', { message: 'the expired mark' });
    assert.match(await textOf(app, '.partner-card__status'), /Your session has expired\. Please sign in again\./);
    await waitFor(async () => (await textOf(app, '.notices'))?.includes('Your session has expired. Please sign in again.'), { message: 'the notice' });
    await openAccount();
    assert.equal(await textOf(app, '.account__card h1'), 'Your session has expired');
    await settledScreenshot(app, 'ui-account-expired');

    await submitForm('Sign in', { email: 'ada@example.com', password: 'correct horse' });
    await signedInAs('Ada');
    assert.deepEqual(await noteTitles(), ["Ada's note"]);
    await signOut();
    assert.deepEqual(await noteTitles(), ['Kept on this computer']);
  });
});
