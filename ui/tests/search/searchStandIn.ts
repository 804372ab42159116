// What the search tests stand in for: the notebook's tags as the native side lists them, and its
// search over stored text.
import type { Tag } from "../../src/ipc/types";

const tag = (id: string, name: string, isSystem: boolean) => ({ id, name, color: "#F5A524", isSystem, createdAt: 0, usageCount: 1 }) as Tag;

/** The four built-in tags by their stored English names, and a learner's own with an Uzbek name. */
export const TAGS = [
  tag("tag-sys-new", "New", true), tag("tag-sys-difficult", "Difficult", true), tag("tag-sys-important", "Important", true),
  tag("tag-sys-learned", "Learned", true), tag("t-phrases", "muhim iboralar", false),
];

/** The native search: stored text, letter case aside. */
export function searchGlobal(query: string, words: { id: string; word: string; translation: string }[]) {
  const has = (text: string) => text.toLowerCase().includes(query.trim().toLowerCase());
  return {
    query: query.trim(),
    notes: [],
    vocabulary: words.filter((w) => has(w.word) || has(w.translation)).map((w) => ({
      ...w, snippet: has(w.word) ? w.word : w.translation, matchField: has(w.word) ? "word" : "translation",
    })),
    tags: TAGS.filter((t) => has(t.name)),
    truncated: false,
  };
}
