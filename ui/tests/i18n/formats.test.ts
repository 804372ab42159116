import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { translate } from "../../src/i18n";
import { formatDate, formatNumber, type DateStyle } from "../../src/i18n/formats";
import { dayLabel } from "../../src/lib/days";

// Sunday 13 December 2026, 09:05 local time.
const SUNDAY = new Date(2026, 11, 13, 9, 5);

// The short dates name the year of a date in another year, so the clock says when "now" is: the
// day after that Sunday.
beforeAll(() => vi.setSystemTime(new Date(2026, 11, 14, 10)));
afterAll(() => vi.useRealTimers());

/** A date as it reads, without the invisible joiners that keep its parts on one line. */
const read = (text: string) => text.replaceAll("\u2060", "");

describe("dates in Uzbek", () => {
  it.each<{ style: DateStyle; when: Date; text: string }>([
    { style: "dayMonth", when: SUNDAY, text: "13-dekabr" },
    { style: "weekdayDayMonth", when: SUNDAY, text: "Yakshanba, 13-dekabr" },
    { style: "weekdayDayMonth", when: new Date(2027, 0, 1), text: "Juma, 1-yanvar" },
    { style: "full", when: SUNDAY, text: "2026-yil 13-dekabr" },
    { style: "full", when: new Date(2025, 8, 30), text: "2025-yil 30-sentabr" },
    { style: "dayMonthTime", when: SUNDAY, text: "13-dekabr, 09:05" },
    { style: "fullTime", when: new Date(2026, 4, 2, 23, 59), text: "2026-yil 2-may, 23:59" },
    { style: "weekdayShort", when: new Date(2026, 11, 16), text: "Chor" },
  ])("$style of $when reads $text", ({ style, when, text }) => {
    expect(read(formatDate(when, "uz", style))).toBe(text);
    expect(read(formatDate(when.getTime(), "uz", style))).toBe(text);
  });

  it("never break a line between a number and its word", () => {
    expect(formatDate(SUNDAY, "uz", "full")).toBe("2026-\u2060yil 13-\u2060dekabr");
  });

  it("name every month and weekday", () => {
    const months = Array.from({ length: 12 }, (_, month) => read(formatDate(new Date(2026, month, 1), "uz", "dayMonth")));
    expect(months).toEqual([
      "1-yanvar", "1-fevral", "1-mart", "1-aprel", "1-may", "1-iyun",
      "1-iyul", "1-avgust", "1-sentabr", "1-oktabr", "1-noyabr", "1-dekabr",
    ]);
    const week = Array.from({ length: 7 }, (_, day) => formatDate(new Date(2026, 11, 13 + day), "uz", "weekdayDayMonth").split(",")[0]);
    expect(week).toEqual(["Yakshanba", "Dushanba", "Seshanba", "Chorshanba", "Payshanba", "Juma", "Shanba"]);
  });
});

describe("dates in English", () => {
  it.each<{ style: DateStyle; text: string }>([
    { style: "dayMonth", text: "13 Dec" },
    { style: "full", text: "13 Dec 2026" },
  ])("$style reads $text", ({ style, text }) => {
    expect(formatDate(SUNDAY, "en", style)).toBe(text);
  });
});

describe("a date in another year shows its year", () => {
  it.each([
    { due: new Date(2026, 11, 20), en: "Next review 20 Dec", uz: "Keyingi takrorlash: 20-dekabr" },
    { due: new Date(2026, 11, 14, 23, 59), en: "Next review 14 Dec", uz: "Keyingi takrorlash: 14-dekabr" },
    { due: new Date(2027, 11, 14), en: "Next review 14 Dec 2027", uz: "Keyingi takrorlash: 2027-yil 14-dekabr" },
    { due: new Date(2027, 0, 2), en: "Next review 2 Jan 2027", uz: "Keyingi takrorlash: 2027-yil 2-yanvar" },
  ])("a review card's next review on $due", ({ due, en, uz }) => {
    const text = (language: "en" | "uz") => read(translate(language, "review.nextDue", { date: formatDate(due.getTime(), language, "dayMonth") }));
    expect(text("en")).toBe(en);
    expect(text("uz")).toBe(uz);
  });

  it.each<{ style: DateStyle; when: Date; en: string; uz: string }>([
    // A note changed last year, in the notes list.
    { style: "dayMonth", when: new Date(2025, 11, 20), en: "20 Dec 2025", uz: "2025-yil 20-dekabr" },
    // Speaking sessions, with their time of day.
    { style: "dayMonthTime", when: new Date(2025, 11, 13, 9, 5), en: "13 Dec 2025, 09:05", uz: "2025-yil 13-dekabr, 09:05" },
    { style: "dayMonthTime", when: SUNDAY, en: "13 Dec, 09:05", uz: "13-dekabr, 09:05" },
  ])("$style of $when", ({ style, when, en, uz }) => {
    expect(formatDate(when, "en", style)).toBe(en);
    expect(read(formatDate(when, "uz", style))).toBe(uz);
  });
});

describe("the chart's day labels", () => {
  it.each([
    { language: "en" as const, label: { weekday: "Sun", date: "13 Dec" } },
    { language: "uz" as const, label: { weekday: "Yak", date: "13-dekabr" } },
  ])("in $language", ({ language, label }) => {
    const { weekday, date } = dayLabel("2026-12-13", language);
    expect({ weekday, date: read(date) }).toEqual(label);
  });
});

describe("numbers", () => {
  it.each([
    { value: 7, language: "uz" as const, decimals: undefined, text: "7" },
    { value: 12000, language: "uz" as const, decimals: undefined, text: "12\u00a0000" },
    { value: 1234567, language: "uz" as const, decimals: undefined, text: "1\u00a0234\u00a0567" },
    { value: 22.7, language: "uz" as const, decimals: 1, text: "22,7" },
    { value: 3, language: "uz" as const, decimals: 1, text: "3,0" },
    { value: -1500.25, language: "uz" as const, decimals: 2, text: "-1\u00a0500,25" },
    { value: 12000, language: "en" as const, decimals: undefined, text: "12,000" },
    { value: 22.7, language: "en" as const, decimals: 1, text: "22.7" },
  ])("$value in $language reads $text", ({ value, language, decimals, text }) => {
    expect(formatNumber(value, language, decimals)).toBe(text);
  });
});
