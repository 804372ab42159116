// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// Words written per local day, as the program keeps them; each stats command answers for the days
// it is asked about, so a figure shows which day the page asked for.
const WRITTEN: Record<string, number> = { "2027-02-01": 9, "2027-02-02": 14, "2027-02-03": 5 };
const asked: string[][] = [];

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    const days = (args?.days ?? []) as string[];
    const words = days.map((day) => ({ day, words: WRITTEN[day] ?? 0 }));
    if (name === "stats_daily") return words;
    if (name !== "stats_dashboard") throw new Error(`unexpected ${name}`);
    asked.push(days);
    return {
      totalNotes: 2, totalWords: 28, totalCharacters: 140, vocabularyTotal: 0, vocabularyNew: 0, vocabularyLearning: 0,
      vocabularyDifficult: 0, vocabularyLearned: 0, vocabularyFavorites: 0, dueForReview: 0,
      wordsWrittenToday: words.at(-1)?.words ?? 0, activeDaysThisWeek: words.filter((d) => d.words > 0).length,
      recentNotes: [], recentVocabulary: [], recentLookups: [],
    };
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { default: DashboardScreen } = await import("../../src/screens/dashboard/DashboardScreen");

let root: Root;
let page: HTMLElement;

const text = (css: string) => page.querySelector(css)?.textContent;
const writtenToday = () =>
  [...page.querySelectorAll(".figure")].find((figure) => figure.textContent?.startsWith("Written today"))?.querySelector(".figure__value")?.textContent;
/** The chart's Today column: its label and what it says of its day. */
const todayColumn = () => {
  const columns = page.querySelectorAll(".chart g");
  const last = columns[columns.length - 1];
  return [last?.querySelector(".chart__label--today")?.textContent, last?.querySelector("title")?.textContent];
};

async function open() {
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<DashboardScreen />));
}

beforeEach(() => {
  asked.length = 0;
  vi.useFakeTimers({ now: new Date(2027, 1, 2, 23, 59, 50) });
});
afterEach(() => {
  act(() => root.unmount());
  page.remove();
  vi.useRealTimers();
});

describe("the dashboard open across midnight", () => {
  it("shows the evening's day before midnight", async () => {
    await open();
    expect(text("h1")).toBe("Good evening");
    expect(text(".screen__header p")).toBe("Tuesday 2 February");
    expect(writtenToday()).toBe("14");
    expect(todayColumn()).toEqual(["Today", "Tue, 2 Feb: 14 words"]);
  });

  it("turns to the new day at midnight, with the new day's figures, without another screen", async () => {
    await open();
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(text("h1")).toBe("Good morning");
    expect(text(".screen__header p")).toBe("Wednesday 3 February");
    expect(asked.at(-1)).toEqual(["2027-01-28", "2027-01-29", "2027-01-30", "2027-01-31", "2027-02-01", "2027-02-02", "2027-02-03"]);
    expect(writtenToday()).toBe("5");
    expect(todayColumn()).toEqual(["Today", "Wed, 3 Feb: 5 words"]);
  });

  it("keeps turning: a day later it shows the next one", async () => {
    await open();
    await act(() => vi.advanceTimersByTimeAsync(10_000 + 24 * 60 * 60_000));
    expect(text(".screen__header p")).toBe("Thursday 4 February");
    expect(asked.at(-1)?.at(-1)).toBe("2027-02-04");
    expect(writtenToday()).toBe("0");
  });
});
