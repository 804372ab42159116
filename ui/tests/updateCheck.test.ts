import { describe, expect, it } from "vitest";
import type { UpdateInfo } from "../src/ipc/types";
import { isCheckDue, shouldNotify } from "../src/lib/updateCheck";

const NOW = 1_750_000_000_000;
const DAY = 86_400_000;

describe("the update check runs at most once a day", () => {
  it.each([
    { name: "never checked", last: null, due: true },
    { name: "checked a minute ago", last: String(NOW - 60_000), due: false },
    { name: "checked one millisecond short of a day ago", last: String(NOW - DAY + 1), due: false },
    { name: "checked exactly a day ago", last: String(NOW - DAY), due: true },
    { name: "checked two days ago", last: String(NOW - 2 * DAY), due: true },
    { name: "an unreadable record", last: "yesterday", due: true },
  ])("$name: due $due", ({ last, due }) => {
    expect(isCheckDue(last, NOW)).toBe(due);
  });
});

describe("an update notice is shown when", () => {
  const info = (over: Partial<UpdateInfo>): UpdateInfo => ({
    updateAvailable: true, mandatory: false, currentVersion: "1.0.3", latestVersion: "1.0.4", url: "", notes: "", ...over,
  });
  it.each([
    { name: "an update exists and nothing was skipped", answer: info({}), skipped: null, shown: true },
    { name: "the learner skipped this very version", answer: info({}), skipped: "1.0.4", shown: false },
    { name: "the learner skipped an older version", answer: info({}), skipped: "1.0.2", shown: true },
    { name: "a skipped version is mandatory", answer: info({ mandatory: true }), skipped: "1.0.4", shown: true },
    { name: "no update exists", answer: info({ updateAvailable: false, latestVersion: "1.0.3" }), skipped: null, shown: false },
  ])("$name: $shown", ({ answer, skipped, shown }) => {
    expect(shouldNotify(answer, skipped)).toBe(shown);
  });
});
