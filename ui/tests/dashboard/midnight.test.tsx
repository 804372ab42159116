// @vitest-environment happy-dom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Screen } from "../../src/stores/nav";

// Words written per local day, as the program keeps them; each stats command answers for the days
// it is asked about, so a figure shows which day the page asked for.
const WRITTEN: Record<string, number> = { "2027-02-01": 9, "2027-02-02": 14, "2027-02-03": 5 };
const asked: string[][] = [];
// When the learner's words fall due: one yesterday morning, one at midnight, one the night after.
const DUE_AT = [new Date(2027, 1, 2, 9, 0).getTime(), new Date(2027, 1, 3, 0, 0).getTime(), new Date(2027, 1, 4, 0, 0).getTime()];
const dueNow = () => DUE_AT.filter((at) => at <= Date.now()).length;

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    const days = (args?.days ?? []) as string[];
    const words = days.map((day) => ({ day, words: WRITTEN[day] ?? 0 }));
    if (name === "review_due_count") return dueNow();
    if (name === "stats_daily") return words;
    if (name !== "stats_dashboard") throw new Error(`unexpected ${name}`);
    asked.push(days);
    return {
      totalNotes: 2, totalWords: 28, totalCharacters: 140, vocabularyTotal: 0, vocabularyNew: 0, vocabularyLearning: 0,
      vocabularyDifficult: 0, vocabularyLearned: 0, vocabularyFavorites: 0, dueForReview: dueNow(),
      wordsWrittenToday: words.at(-1)?.words ?? 0, activeDaysThisWeek: words.filter((d) => d.words > 0).length,
      recentNotes: [], recentVocabulary: [], recentLookups: [],
    };
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { default: DashboardScreen } = await import("../../src/screens/dashboard/DashboardScreen");
const { Sidebar } = await import("../../src/components/Sidebar");
const { useNav } = await import("../../src/stores/nav");

let root: Root;
let page: HTMLElement;

const text = (css: string) => page.querySelector(css)?.textContent;
const writtenToday = () => figure("Written today");
/** The chart's Today column: its label and what it says of its day. */
const todayColumn = () => {
  const columns = page.querySelectorAll(".chart g");
  const last = columns[columns.length - 1];
  return [last?.querySelector(".chart__label--today")?.textContent, last?.querySelector("title")?.textContent];
};

const figure = (label: string) =>
  [...page.querySelectorAll(".figure")].find((figure) => figure.textContent?.startsWith(label))?.querySelector(".figure__value")?.textContent;
const badge = () => page.querySelector(".sidebar__badge")?.textContent ?? "none";

async function open(screen: React.ReactNode = <DashboardScreen />) {
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(screen));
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

// A word due at 00:00 joins the Review badge when the day turns, as it joins the dashboard's due
// count, beside the dashboard or any other screen.
describe("the Review badge open across midnight", () => {
  it("turns with the dashboard's due count, without another screen", async () => {
    useNav.setState({ screen: "dashboard" });
    await open(<><Sidebar /><DashboardScreen /></>);
    expect([badge(), figure("Needs review")]).toEqual(["1", "1"]);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect([badge(), figure("Needs review")]).toEqual(["2", "2"]);
    expect(useNav.getState().screen).toBe("dashboard");
  });

  it.each<Screen>(["notes", "settings"])("turns on the %s screen too", async (screen) => {
    useNav.setState({ screen });
    await open(<Sidebar />);
    expect(badge()).toBe("1");
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(badge()).toBe("2");
  });

  it("keeps turning: the next midnight brings the next word", async () => {
    useNav.setState({ screen: "notes" });
    await open(<Sidebar />);
    await act(() => vi.advanceTimersByTimeAsync(10_000 + 24 * 60 * 60_000));
    expect(badge()).toBe("3");
  });
});
