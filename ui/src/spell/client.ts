// The page's side of the spell-check worker: one worker, started on first use, with a cache of
// every word already judged.
import type { SpellReply, SpellRequest } from "./protocol";

type Pending = { resolve: (reply: SpellReply) => void };

let worker: Worker | null = null;
let nextId = 1;
const pending = new Map<number, Pending>();
const judged = new Map<string, boolean>();

type Question =
  | { kind: "check"; words: string[] }
  | { kind: "suggest"; word: string };

function request(message: Question): Promise<SpellReply> {
  if (!worker) {
    worker = new Worker(new URL("./worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<SpellReply>) => {
      pending.get(event.data.id)?.resolve(event.data);
      pending.delete(event.data.id);
    };
  }
  const id = nextId++;
  return new Promise((resolve) => {
    pending.set(id, { resolve });
    worker!.postMessage({ ...message, id } satisfies SpellRequest);
  });
}

/** The misspelled words among `words`, asking the worker only about new ones. */
export async function misspelledAmong(words: Iterable<string>): Promise<Set<string>> {
  const unknown = [...new Set(words)].filter((word) => !judged.has(word));
  if (unknown.length > 0) {
    const reply = await request({ kind: "check", words: unknown });
    if ("misspelled" in reply) {
      const wrong = new Set(reply.misspelled);
      for (const word of unknown) judged.set(word, !wrong.has(word));
    }
  }
  const result = new Set<string>();
  for (const word of words) if (judged.get(word) === false) result.add(word);
  return result;
}

export async function suggestionsFor(word: string): Promise<string[]> {
  const reply = await request({ kind: "suggest", word });
  return "suggestions" in reply ? reply.suggestions : [];
}
