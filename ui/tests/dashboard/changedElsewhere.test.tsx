// @vitest-environment happy-dom
// The dashboard left open while words change elsewhere (saved from the dictionary panel over it,
// deleted, a backup restored): its due count, word count and "New words" follow at once.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { VocabularyItem } from "../../src/ipc/types";

// The program's notebook, changed by the commands as the program would.
let words: string[] = [];
let dashboardAsked = 0;
/** While set, the dashboard's figures wait for it after they are read. */
let hold: Promise<void> | null = null;

const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
  vocabulary_save: ({ input }) => {
    const { word } = input as { word: string };
    if (words.includes(word)) throw { code: "VALIDATION", message: `“${word}” is already in your vocabulary.`, transient: false };
    words.push(word);
    return { id: `w-${word}`, word, createdAt: Date.now() };
  },
  vocabulary_delete: ({ id }) => {
    words = words.filter((word) => `w-${word}` !== id);
    return null;
  },
  backup_import: () => {
    words = ["quay", "jetty"];
    return { mode: "replace", warnings: [] };
  },
  vocabulary_set_favorite: ({ id }) => ({ id, isFavorite: true }),
  review_due_count: () => words.length,
  stats_daily: () => [],
  stats_dashboard: () => {
    dashboardAsked += 1;
    return {
      totalNotes: 0, totalWords: 0, totalCharacters: 0, vocabularyTotal: words.length, vocabularyNew: words.length, vocabularyLearning: 0,
      vocabularyDifficult: 0, vocabularyLearned: 0, vocabularyFavorites: 0, dueForReview: words.length,
      wordsWrittenToday: 0, activeDaysThisWeek: 0, recentNotes: [], recentLookups: [],
      recentVocabulary: words.slice().reverse().map((word) => ({ id: `w-${word}`, word, translation: null }) as VocabularyItem),
    };
  },
};

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    const handler = handlers[name];
    if (!handler) throw { code: "INTERNAL", message: `no ${name} here`, transient: false };
    const answer = handler(args ?? {});
    if (name === "stats_dashboard" && hold) await hold;
    return answer;
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { default: DashboardScreen } = await import("../../src/screens/dashboard/DashboardScreen");
const { saveWord, useVocabulary } = await import("../../src/stores/vocabulary");
const { backup } = await import("../../src/ipc/commands");

let root: Root;
let page: HTMLElement;

const settle = (step: () => unknown = () => undefined) =>
  act(async () => {
    await step();
    await new Promise((resolve) => setTimeout(resolve, 40));
  });

/** What the dashboard says of the notebook: the due count, the word count and the new words. */
const figures = () => ({
  due: [...page.querySelectorAll(".figure")].find((figure) => figure.textContent?.startsWith("Needs review"))?.querySelector(".figure__value")?.textContent,
  words: [...page.querySelectorAll(".panel")].find((panel) => panel.querySelector("h2")?.textContent === "Vocabulary")?.querySelector(".panel__head .muted")?.textContent,
  newWords: [...[...page.querySelectorAll(".panel")].find((panel) => panel.querySelector("h2")?.textContent === "New words")?.querySelectorAll(".recent__title") ?? []]
    .map((title) => title.textContent),
});

beforeEach(async () => {
  words = ["harbour"];
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(<DashboardScreen />));
  dashboardAsked = 0;
});
afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
});

describe("the dashboard open while words change elsewhere", () => {
  it.each<[string, () => Promise<unknown>, { due: string; words: string; newWords: string[] }]>([
    ["a word saved from the dictionary panel", () => saveWord({ word: "ferry", translation: "parom" }), { due: "2", words: "2 words", newWords: ["ferry", "harbour"] }],
    ["a word deleted", () => useVocabulary.getState().deleteWords(["w-harbour"]), { due: "0", words: "0 words", newWords: [] }],
    ["a backup restored", () => backup.importFrom("/tmp/notebook.json", "replace"), { due: "2", words: "2 words", newWords: ["jetty", "quay"] }],
  ])("follows %s at once", async (_, change, after) => {
    expect(figures()).toEqual({ due: "1", words: "1 word", newWords: ["harbour"] });
    await settle(change);
    expect(figures()).toEqual(after);
  });

  it("is not asked again for what changes no word, or for a save that was refused", async () => {
    await settle(() => useVocabulary.getState().setFavorite({ id: "w-harbour" } as VocabularyItem, true));
    await settle(() => saveWord({ word: "harbour" }).catch(() => undefined));
    expect(dashboardAsked).toBe(0);
    expect(figures()).toEqual({ due: "1", words: "1 word", newWords: ["harbour"] });
  });

  it("shows the newest figures when an older answer arrives after them", async () => {
    let release: () => void = () => undefined;
    hold = new Promise((resolve) => (release = resolve));
    await settle(() => saveWord({ word: "ferry" }));
    hold = null;
    await settle(() => saveWord({ word: "pier" }));
    await settle(release);
    expect(figures()).toEqual({ due: "3", words: "3 words", newWords: ["pier", "ferry", "harbour"] });
  });

  it("stops following once it is closed", async () => {
    await settle(() => root.unmount());
    await settle(() => saveWord({ word: "ferry" }));
    expect(dashboardAsked).toBe(0);
    root = createRoot(page);
  });
});
