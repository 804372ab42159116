// Local calendar days as the native side stores them: "YYYY-MM-DD" of the learner's own clock.
import type { Language } from "../i18n";
import { formatDate } from "../i18n/formats";

const pad = (value: number, width: number) => String(value).padStart(width, "0");

export function localDay(date: Date = new Date()): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/** The last `count` local days, oldest first and today last. Steps by calendar date, so a
 *  daylight-saving change never skips or repeats a day. */
export function lastLocalDays(count: number, today: Date = new Date()): string[] {
  const days: string[] = [];
  for (let back = count - 1; back >= 0; back--) {
    days.push(localDay(new Date(today.getFullYear(), today.getMonth(), today.getDate() - back)));
  }
  return days;
}

/** Short weekday and day of month for chart labels, read back from a day key. */
export function dayLabel(day: string, language: Language): { weekday: string; date: string } {
  const [year, month, date] = day.split("-").map(Number);
  const value = new Date(year, month - 1, date);
  return { weekday: formatDate(value, language, "weekdayShort"), date: formatDate(value, language, "dayMonth") };
}

/** Unix milliseconds of the local midnight that began the day of `now`. */
export function localMidnight(now: Date = new Date()): number {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
}
