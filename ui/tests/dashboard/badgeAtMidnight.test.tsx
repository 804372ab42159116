// @vitest-environment happy-dom
// The Review badge left open across midnight, beside the dashboard or any other screen: a word due
// at 00:00 joins the count when the day turns, as it joins the dashboard's, with no screen change.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Screen } from "../../src/stores/nav";

// When the learner's words fall due: one yesterday morning, one at midnight, one the night after.
const DUE_AT = [new Date(2027, 1, 2, 9, 0).getTime(), new Date(2027, 1, 3, 0, 0).getTime(), new Date(2027, 1, 4, 0, 0).getTime()];
const dueNow = () => DUE_AT.filter((at) => at <= Date.now()).length;

window.__TESSAVOL__ = {
  invoke: async (name: string) => {
    if (name === "review_due_count") return dueNow();
    if (name === "stats_daily") return [];
    if (name !== "stats_dashboard") throw new Error(`unexpected ${name}`);
    return {
      totalNotes: 0, totalWords: 0, totalCharacters: 0, vocabularyTotal: 3, vocabularyNew: 0, vocabularyLearning: 3,
      vocabularyDifficult: 0, vocabularyLearned: 0, vocabularyFavorites: 0, dueForReview: dueNow(),
      wordsWrittenToday: 0, activeDaysThisWeek: 0, recentNotes: [], recentVocabulary: [], recentLookups: [],
    };
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { Sidebar } = await import("../../src/components/Sidebar");
const { default: DashboardScreen } = await import("../../src/screens/dashboard/DashboardScreen");
const { useNav } = await import("../../src/stores/nav");

let root: Root;
let page: HTMLElement;

const badge = () => page.querySelector(".sidebar__badge")?.textContent ?? "none";
const dashboardDue = () =>
  [...page.querySelectorAll(".figure")].find((figure) => figure.textContent?.startsWith("Due for review"))?.querySelector(".figure__value")?.textContent;

async function open(screen: Screen) {
  useNav.setState({ screen });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<><Sidebar />{screen === "dashboard" && <DashboardScreen />}</>));
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2027, 1, 2, 23, 59, 50) });
});
afterEach(() => {
  act(() => root.unmount());
  page.remove();
  vi.useRealTimers();
});

describe("the Review badge open across midnight", () => {
  it("turns with the dashboard's due count, without another screen", async () => {
    await open("dashboard");
    expect([badge(), dashboardDue()]).toEqual(["1", "1"]);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect([badge(), dashboardDue()]).toEqual(["2", "2"]);
    expect(useNav.getState().screen).toBe("dashboard");
  });

  it.each<Screen>(["notes", "settings"])("turns on the %s screen too", async (screen) => {
    await open(screen);
    expect(badge()).toBe("1");
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(badge()).toBe("2");
  });

  it("keeps turning: the next midnight brings the next word", async () => {
    await open("notes");
    await act(() => vi.advanceTimersByTimeAsync(10_000 + 24 * 60 * 60_000));
    expect(badge()).toBe("3");
  });
});
