(() => {
  const key = __TESSAVOL_INVOKE_KEY__;
  const channel = window.webkit.messageHandlers.tessavol;
  const listeners = new Map();

  function base64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function invoke(cmd, args = {}) {
    const message = { key, cmd };
    if (args instanceof ArrayBuffer) {
      message.bytes = base64(new Uint8Array(args));
    } else if (ArrayBuffer.isView(args)) {
      message.bytes = base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    } else {
      message.json = JSON.stringify(args === undefined ? {} : args);
    }
    return channel.postMessage(message).then(
      () => {
        throw 'IPC message refused: the command gave no answer';
      },
      (reply) => settle(typeof reply === 'string' ? reply : String(reply?.message ?? reply)),
    );
  }

  // Every answer comes back as the reply's message text: an envelope {"ok": value} or
  // {"err": error}, or the shell's bare refusal text.
  function settle(text) {
    let answer;
    try {
      answer = JSON.parse(text);
    } catch {
      throw text;
    }
    if (answer === null || typeof answer !== 'object') throw text;
    if ('err' in answer) throw answer.err;
    if ('ok' in answer) return answer.ok;
    throw text;
  }

  function listen(event, handler) {
    let handlers = listeners.get(event);
    if (!handlers) listeners.set(event, (handlers = new Set()));
    handlers.add(handler);
    const registered = invoke('plugin:event|listen', { event });
    let listening = true;
    return () => {
      if (!listening) return;
      listening = false;
      handlers.delete(handler);
      registered.then((id) => invoke('plugin:event|unlisten', { event, id })).catch(() => {});
    };
  }

  function deliver(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) return;
    const value = JSON.parse(payload);
    for (const handler of [...handlers]) {
      try {
        handler({ event, payload: value });
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, '__TESSAVOL__', {
    value: Object.freeze({ invoke, listen, deliver }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
