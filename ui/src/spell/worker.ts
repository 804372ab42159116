/// <reference lib="webworker" />
// Spell checking off the page's thread: loads the Hunspell files once, then answers batches.
import nspell from "nspell";
import type { SpellReply, SpellRequest } from "./protocol";

let checker: Promise<ReturnType<typeof nspell>> | null = null;

function load() {
  checker ??= Promise.all([
    fetch("/dict/en.aff").then((r) => r.text()),
    fetch("/dict/en.dic").then((r) => r.text()),
  ]).then(([aff, dic]) => nspell(aff, dic));
  return checker;
}

self.onmessage = async (event: MessageEvent<SpellRequest>) => {
  const request = event.data;
  try {
    const spell = await load();
    const reply: SpellReply =
      request.kind === "check"
        ? { id: request.id, misspelled: request.words.filter((word) => !spell.correct(word)) }
        : { id: request.id, suggestions: spell.suggest(request.word).slice(0, 6) };
    self.postMessage(reply);
  } catch (reason) {
    self.postMessage({ id: request.id, error: String(reason) } satisfies SpellReply);
  }
};
