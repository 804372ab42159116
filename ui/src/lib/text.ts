// Counting and cutting text the way the native side does, so live counts agree with stored ones.

const WHITE_SPACE = /\p{White_Space}+/u;
const ALPHANUMERIC = /[\p{Alphabetic}\p{Nd}\p{Nl}\p{No}]/u;
const SENTENCE_MARKS = new Set([".", "!", "?", "\n"]);

export function wordCount(text: string): number {
  return text.split(WHITE_SPACE).filter((piece) => ALPHANUMERIC.test(piece)).length;
}

export function charCount(text: string): number {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

/** The sentence of `text` around the character range [start, end), trimmed. */
export function sentenceAround(text: string, start: number, end: number): string {
  let from = start;
  while (from > 0 && !SENTENCE_MARKS.has(text[from - 1])) from--;
  let to = Math.max(start, end - 1);
  while (to < text.length && !SENTENCE_MARKS.has(text[to])) to++;
  return text.slice(from, Math.min(text.length, to + 1)).trim();
}
