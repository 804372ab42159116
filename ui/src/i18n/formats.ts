// Dates and numbers in the interface language. English uses the browser's British formats; Uzbek
// is written from the page's own month and weekday names and separators, since a browser's date
// and number data for Uzbek may be missing or differ from one engine to another.
import type { Language } from "./index";

const UZ_MONTHS = ["yanvar", "fevral", "mart", "aprel", "may", "iyun", "iyul", "avgust", "sentabr", "oktabr", "noyabr", "dekabr"];
const UZ_WEEKDAYS = ["yakshanba", "dushanba", "seshanba", "chorshanba", "payshanba", "juma", "shanba"];
const UZ_WEEKDAYS_SHORT = ["Yak", "Dush", "Sesh", "Chor", "Pay", "Jum", "Shan"];

/** How much of a date is shown: "13 Dec", "Sunday 13 December", "13 Dec 2026", with the time of
 *  day, or only the short weekday. The short ones, "13 Dec" with or without the time, leave the
 *  year out only for a date of the current year. */
export type DateStyle = "dayMonth" | "weekdayDayMonth" | "full" | "dayMonthTime" | "fullTime" | "weekdayShort";

const ENGLISH: Record<DateStyle, Intl.DateTimeFormatOptions> = {
  dayMonth: { day: "numeric", month: "short" },
  weekdayDayMonth: { weekday: "long", day: "numeric", month: "long" },
  full: { day: "numeric", month: "short", year: "numeric" },
  dayMonthTime: { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit" },
  fullTime: { dateStyle: "long", timeStyle: "short" },
  weekdayShort: { weekday: "short" },
};

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The hyphen of "13-dekabr" and "2026-yil", with an invisible word joiner after it so that a line
 *  never breaks between the number and its word. */
const JOINED_HYPHEN = "-\u2060";

const thisYear = (value: Date) => value.getFullYear() === new Date().getFullYear();

function uzbekDate(value: Date, style: DateStyle): string {
  const dayMonth = `${value.getDate()}${JOINED_HYPHEN}${UZ_MONTHS[value.getMonth()]}`;
  const full = `${value.getFullYear()}${JOINED_HYPHEN}yil ${dayMonth}`;
  const short = thisYear(value) ? dayMonth : full;
  const time = `${twoDigits(value.getHours())}:${twoDigits(value.getMinutes())}`;
  switch (style) {
    case "dayMonth": return short;
    case "weekdayDayMonth": return `${capitalised(UZ_WEEKDAYS[value.getDay()])}, ${dayMonth}`;
    case "full": return full;
    case "dayMonthTime": return `${short}, ${time}`;
    case "fullTime": return `${full}, ${time}`;
    case "weekdayShort": return UZ_WEEKDAYS_SHORT[value.getDay()];
  }
}

/** A moment (Unix milliseconds or a Date) as the learner reads it, in the local time zone. */
export function formatDate(when: number | Date, language: Language, style: DateStyle): string {
  const value = new Date(when);
  if (language === "uz") return uzbekDate(value, style);
  const short = style === "dayMonth" || style === "dayMonthTime";
  return value.toLocaleString("en-GB", short && !thisYear(value) ? { ...ENGLISH[style], year: "numeric" } : ENGLISH[style]);
}

/** A number with the language's digit grouping and decimal mark: "12,000" and "22.7" in English,
 *  "12 000" and "22,7" in Uzbek. `decimals` fixes the digits after the mark. */
export function formatNumber(value: number, language: Language, decimals?: number): string {
  if (language !== "uz") {
    return value.toLocaleString("en-GB", decimals === undefined ? undefined : { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
  }
  const [whole, fraction] = (decimals === undefined ? String(Math.abs(value)) : Math.abs(value).toFixed(decimals)).split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, "\u00a0");
  return `${value < 0 ? "-" : ""}${grouped}${fraction ? `,${fraction}` : ""}`;
}
