// @vitest-environment happy-dom
// The notebook left open under "Due now" or "Needs review" across midnight lists the words that
// fall due as the new day begins, as the Review badge and the dashboard count them, and its group
// says how many of them are to review.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VocabularyFilter } from "../../src/ipc/types";

// One word due yesterday morning, one at midnight, one the night after; "fragile" is weak, so it
// needs review before its day.
const WORDS = [
  { id: "v-1", word: "harbour", dueAt: new Date(2027, 1, 2, 9, 0).getTime(), weak: false },
  { id: "v-2", word: "tide", dueAt: new Date(2027, 1, 3, 0, 0).getTime(), weak: false },
  { id: "v-3", word: "anchor", dueAt: new Date(2027, 1, 4, 0, 0).getTime(), weak: false },
  { id: "v-4", word: "fragile", dueAt: new Date(2027, 1, 5, 0, 0).getTime(), weak: true },
];
const due = (w: (typeof WORDS)[number]) => w.dueAt <= Date.now();
const needsReview = (w: (typeof WORDS)[number]) => due(w) || w.weak;

function listing(filter: VocabularyFilter) {
  const items = WORDS.filter((w) => (!filter.dueOnly || due(w)) && (!filter.studyReady || needsReview(w)))
    .map((w) => ({ id: w.id, word: w.word, translation: "", senses: [], status: "learning", isFavorite: false, tags: [], groupIds: ["g-1"] }));
  return { items, total: items.length };
}

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "vocabulary_page") return listing(args!.filter as VocabularyFilter);
    if (name === "groups_list") {
      return [{ id: "g-1", name: "Harbour words", folderId: null, stats: { wordCount: 4, dueCount: WORDS.filter(needsReview).length, weakCount: 1, strongCount: 0 } }];
    }
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useVocabulary } = await import("../../src/stores/vocabulary");
const { DEFAULT_FILTER } = await import("../../src/screens/vocabulary/filter");
const { default: VocabularyScreen } = await import("../../src/screens/vocabulary/VocabularyScreen");

let root: Root;
let page: HTMLElement;

const count = () => page.querySelector(".word-list__count")?.firstChild?.textContent;
const toReview = () => page.querySelector(".word-list__stats span")?.textContent;
const chip = (label: string) => [...page.querySelectorAll<HTMLButtonElement>(".word-list__chips .chip")].find((c) => c.textContent?.trim() === label)!;

beforeEach(async () => {
  vi.useFakeTimers({ now: new Date(2027, 1, 2, 23, 59, 50) });
  useVocabulary.setState({ filter: { ...DEFAULT_FILTER, scope: { kind: "group", id: "g-1" } }, generation: 1, editing: null, dirty: false });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<VocabularyScreen />));
});
afterEach(() => {
  act(() => root.unmount());
  page.remove();
  vi.useRealTimers();
});

describe("the notebook open across midnight", () => {
  it.each([
    { filter: "Due now", evening: "1 word", morning: "2 words", nextMorning: "3 words" },
    { filter: "Needs review", evening: "2 words", morning: "3 words", nextMorning: "4 words" },
  ])("under $filter, lists the words that fall due as each day begins", async ({ filter, evening, morning, nextMorning }) => {
    await act(async () => chip(filter).click());
    expect([count(), toReview()]).toEqual([evening, "2 to review"]);

    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect([count(), toReview()]).toEqual([morning, "3 to review"]);

    await act(() => vi.advanceTimersByTimeAsync(24 * 60 * 60_000));
    expect([count(), toReview()]).toEqual([nextMorning, "4 to review"]);
    expect(chip(filter).getAttribute("aria-pressed")).toBe("true");
  });
});
