// Fake outside services for the studio, account and backup suites, all on 127.0.0.1: the Varnu
// account server (with its partner socket) and the generative AI model service.

import { createHash, randomUUID } from 'node:crypto';
import { createServer } from 'node:http';

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}`));
  });
}

function readJson(request) {
  return new Promise((resolve) => {
    let text = '';
    request.on('data', (chunk) => (text += chunk));
    request.on('end', () => {
      try {
        resolve(JSON.parse(text || '{}'));
      } catch {
        resolve({});
      }
    });
  });
}

function send(response, status, body) {
  response.writeHead(status, { 'content-type': 'application/json' });
  response.end(JSON.stringify(body));
}

const base64url = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

// Accounts by e-mail; each issued token names its account in the payload's `sub`, as the real
// server's do. `expireSessions()` makes every token issued so far refused.
export async function startAccountServer() {
  const accounts = new Map();
  const tokens = new Map();
  const tickets = new Set();
  const requests = [];
  const sockets = new Set();
  let partnerConnections = 0;

  const issue = (account) => {
    const token = `${base64url({ alg: 'none' })}.${base64url({ sub: account.id })}.${randomUUID()}`;
    tokens.set(token, account);
    return token;
  };
  const bearer = (request) => tokens.get((request.headers.authorization ?? '').replace(/^Bearer /, ''));

  const server = createServer(async (request, response) => {
    const body = request.method === 'POST' ? await readJson(request) : {};
    requests.push({ method: request.method, path: request.url, body });
    const route = `${request.method} ${request.url.split('?')[0]}`;
    if (route === 'POST /auth/register') {
      if (accounts.has(body.email)) return send(response, 409, { detail: 'taken' });
      const account = { id: `acct-${accounts.size + 1}`, email: body.email, password: body.password, displayName: body.display_name };
      accounts.set(body.email, account);
      return send(response, 201, { access_token: issue(account) });
    }
    if (route === 'POST /auth/login') {
      const account = accounts.get(body.email);
      if (!account || account.password !== body.password) return send(response, 401, { detail: 'no' });
      return send(response, 200, { access_token: issue(account) });
    }
    if (route === 'GET /auth/me') {
      const account = bearer(request);
      if (!account) return send(response, 401, { detail: 'expired' });
      return send(response, 200, { id: account.id, email: account.email, profile: { display_name: account.displayName } });
    }
    if (route === 'POST /partner/ticket') {
      if (!bearer(request)) return send(response, 401, { detail: 'expired' });
      const ticket = randomUUID();
      tickets.add(ticket);
      return send(response, 200, { ticket });
    }
    if (route === 'POST /vocab/contribute') {
      if (!bearer(request)) return send(response, 401, { detail: 'expired' });
      return send(response, 200, { accepted: body.senses?.length ?? 0, duplicates: 0 });
    }
    if (route === 'POST /vocab/enrich') return send(response, 200, { entries: {} });
    if (route === 'GET /meta/version') {
      return send(response, 200, { version: '1.0.3', min_supported: '1.0.0', mandatory: false, url: '', notes: '' });
    }
    send(response, 404, { detail: 'not here' });
  });

  // The partner socket: a WebSocket handshake for a ticket the server issued, then silence.
  server.on('upgrade', (request, socket) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const ticket = url.searchParams.get('ticket');
    if (url.pathname !== '/ws/partner' || !tickets.delete(ticket)) {
      socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
      return;
    }
    const accept = createHash('sha1')
      .update(`${request.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`)
      .digest('base64');
    socket.write(
      `HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`,
    );
    partnerConnections += 1;
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => sockets.delete(socket));
  });

  const url = await listen(server);
  return {
    url,
    requests,
    get partnerConnections() {
      return partnerConnections;
    },
    expireSessions: () => tokens.clear(),
    stop: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

export const AI_KEY = 'AIza-e2e-test-key-7Q2Z';
export const TRANSCRIPT = 'I visited my grandmother on Sunday';

const reply = (text) => ({ candidates: [{ content: { parts: [{ text }], role: 'model' }, finishReason: 'STOP' }] });

// The AI model service: answers a transcription, a teacher turn (correcting "goed"), the error
// review of a finished session and the examiner's assessment, told apart by what they ask.
// `failTurns(true)` makes it answer teacher turns as an unavailable service until turned off.
export async function startAiModelServer() {
  const requests = [];
  let turnsFail = false;
  const server = createServer(async (request, response) => {
    const body = await readJson(request);
    const text = JSON.stringify(body);
    requests.push({ path: request.url, key: request.headers['x-goog-api-key'], body });
    if (request.headers['x-goog-api-key'] !== AI_KEY) {
      return send(response, 403, { error: { message: 'API key not valid', status: 'PERMISSION_DENIED' } });
    }
    if (text.includes('inline_data')) return send(response, 200, reply(`  ${TRANSCRIPT}\n`));
    if (text.includes('vocabulary_suggestions')) {
      return send(response, 200, reply(JSON.stringify({
        summary: 'A friendly chat about the market and family.',
        strengths: 'You kept talking and answered every question.',
        improvements: 'Irregular past forms such as went.',
        level: 'b1',
        vocabulary_suggestions: [
          { word: 'bargain', reason_uz: 'Bozorda arzon narsa haqida gapirganda kerak boʻladi.', example: 'I found a real bargain at the market.', cefr: 'B1' },
          { word: 'stall', reason_uz: 'Bozordagi rasta.', example: 'She runs a fruit stall.', cefr: 'B1' },
        ],
        memory_facts: [{ kind: 'personal', content: 'Visits the market on weekends.' }],
      })));
    }
    if (text.includes('<transcript>')) return send(response, 200, reply(JSON.stringify({ errors: [] })));
    if (turnsFail) return send(response, 503, { error: { message: 'The model is overloaded.', status: 'UNAVAILABLE' } });
    const lastTurn = JSON.stringify(body.contents?.at(-1) ?? {});
    const goed = lastTurn.includes('goed');
    return send(response, 200, reply(JSON.stringify({
      response: goed ? 'Nice! What did you buy at the market?' : 'That sounds lovely. How is she?',
      errors: goed
        ? [{ error_text: 'I goed', correction: 'I went', explanation_uz: '"Go" notoʻgʻri feʼl: oʻtgan zamonda "went" boʻladi.', error_type: 'grammar' }]
        : [],
    })));
  });
  const url = await listen(server);
  return {
    url: `${url}/v1beta/models`,
    requests,
    failTurns: (on) => (turnsFail = on),
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}
