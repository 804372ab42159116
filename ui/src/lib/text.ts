// Counting and cutting text the way the native side does, so live counts agree with stored ones.

const WHITE_SPACE = /\p{White_Space}+/u;
const ALPHANUMERIC = /[\p{Alphabetic}\p{Nd}\p{Nl}\p{No}]/u;
const SENTENCE_MARKS = new Set([".", "!", "?", "\n"]);
const APOSTROPHE_MARKS = /['\u02BB\u02BC\u2018\u2019`\u00B4]/g;

export function wordCount(text: string): number {
  return text.split(WHITE_SPACE).filter((piece) => ALPHANUMERIC.test(piece)).length;
}

export function charCount(text: string): number {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

/** Text as the native search compares it: in lower case, with every apostrophe mark as the plain
 *  one (oʻ is also written o', o‘ or o`). */
export function searchFolded(text: string): string {
  return text.toLowerCase().replace(APOSTROPHE_MARKS, "'");
}

/** The sentence of `text` around the character range [start, end), trimmed. */
export function sentenceAround(text: string, start: number, end: number): string {
  let from = start;
  while (from > 0 && !SENTENCE_MARKS.has(text[from - 1])) from--;
  let to = Math.max(start, end - 1);
  while (to < text.length && !SENTENCE_MARKS.has(text[to])) to++;
  return text.slice(from, Math.min(text.length, to + 1)).trim();
}
