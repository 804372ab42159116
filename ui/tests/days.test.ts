import { describe, expect, it } from "vitest";
import { lastLocalDays, localDay, localMidnight } from "../src/lib/days";

describe("local day keys", () => {
  it.each([
    { date: new Date(2025, 2, 7, 0, 0, 0), key: "2025-03-07" },
    { date: new Date(2025, 2, 7, 23, 59, 59), key: "2025-03-07" },
    { date: new Date(2024, 11, 31, 12), key: "2024-12-31" },
    { date: new Date(987, 0, 5, 12), key: "0987-01-05" },
  ])("$date is the local day $key", ({ date, key }) => {
    expect(localDay(date)).toBe(key);
  });

  it("the dashboard's seven days run oldest first and end today", () => {
    expect(lastLocalDays(7, new Date(2025, 2, 3, 9))).toEqual([
      "2025-02-25", "2025-02-26", "2025-02-27", "2025-02-28", "2025-03-01", "2025-03-02", "2025-03-03",
    ]);
  });

  it("the chart's fourteen days cross a year end without a gap", () => {
    expect(lastLocalDays(14, new Date(2025, 0, 4, 18))).toEqual([
      "2024-12-22", "2024-12-23", "2024-12-24", "2024-12-25", "2024-12-26", "2024-12-27", "2024-12-28",
      "2024-12-29", "2024-12-30", "2024-12-31", "2025-01-01", "2025-01-02", "2025-01-03", "2025-01-04",
    ]);
  });

  it("a leap day is listed", () => {
    expect(lastLocalDays(2, new Date(2024, 2, 1))).toEqual(["2024-02-29", "2024-03-01"]);
  });
});

describe("local midnight", () => {
  it.each([
    { now: new Date(2025, 2, 7, 15, 30), midnight: new Date(2025, 2, 7, 0, 0, 0, 0) },
    { now: new Date(2025, 2, 7, 0, 0, 0, 0), midnight: new Date(2025, 2, 7, 0, 0, 0, 0) },
    { now: new Date(2024, 11, 31, 23, 59, 59, 999), midnight: new Date(2024, 11, 31) },
  ])("of $now is $midnight", ({ now, midnight }) => {
    expect(localMidnight(now)).toBe(midnight.getTime());
  });
});
