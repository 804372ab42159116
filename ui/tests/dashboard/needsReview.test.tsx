// @vitest-environment happy-dom
// The Review badge and the dashboard count the words that need review: weak words and words
// answered wrongly lately before their due time too. They say so in the words of the notebook's
// "Needs review" filter, which lists those words; "due" would send the learner to "Due now".
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings } from "../../src/ipc/types";

let count = 0;

window.__TESSAVOL__ = {
  invoke: async (name: string) => {
    if (name === "review_due_count") return count;
    if (name === "stats_daily") return [];
    if (name !== "stats_dashboard") throw new Error(`unexpected ${name}`);
    return {
      totalNotes: 0, totalWords: 0, totalCharacters: 0, vocabularyTotal: count, vocabularyNew: 0, vocabularyLearning: count,
      vocabularyDifficult: 0, vocabularyLearned: 0, vocabularyFavorites: 0, dueForReview: count,
      wordsWrittenToday: 0, activeDaysThisWeek: 0, recentNotes: [], recentVocabulary: [], recentLookups: [],
    };
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { default: DashboardScreen } = await import("../../src/screens/dashboard/DashboardScreen");
const { Sidebar } = await import("../../src/components/Sidebar");
const { useNav } = await import("../../src/stores/nav");
const { useSettings } = await import("../../src/stores/settings");

let root: Root;
let page: HTMLElement;

afterEach(() => {
  act(() => root.unmount());
  page.remove();
});

describe("the count of words that need review", () => {
  it.each([
    { language: "en" as const, words: 1, badge: "1 word needs review", label: "Needs review" },
    { language: "en" as const, words: 14, badge: "14 words need review", label: "Needs review" },
    { language: "uz" as const, words: 1, badge: "1 ta soʻzni takrorlash kerak", label: "Takrorlash kerak" },
    { language: "uz" as const, words: 14, badge: "14 ta soʻzni takrorlash kerak", label: "Takrorlash kerak" },
  ])("of $words in $language: the badge says $badge, the dashboard $label", async ({ language, words, badge, label }) => {
    count = words;
    useSettings.setState({ settings: { uiLanguage: language } as Settings });
    useNav.setState({ screen: "dashboard" });
    page = document.createElement("div");
    document.body.append(page);
    root = createRoot(page);
    await act(async () => root.render(<><Sidebar /><DashboardScreen /></>));

    const shown = page.querySelector(".sidebar__badge")!;
    expect([shown.textContent, shown.getAttribute("title"), shown.getAttribute("aria-label")]).toEqual([String(words), badge, badge]);
    // The figure whose button starts the review of these words.
    const figure = [...page.querySelectorAll(".figure")].find((f) => f.querySelector(".figure__action"))!;
    expect([figure.querySelector(".figure__label")?.textContent, figure.querySelector(".figure__value")?.textContent]).toEqual([label, String(words)]);
  });
});
