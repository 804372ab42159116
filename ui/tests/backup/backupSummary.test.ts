import { describe, expect, it } from "vitest";
import type { BackupImportSummary } from "../../src/ipc/types";
import { translateCount } from "../../src/i18n";
import { formatBytes } from "../../src/lib/bytes";
import { backupFileName, copySummary, exportSummary, importSummaryLines } from "../../src/screens/backup/backupSummary";

const en = "en" as const;
const uz = "uz" as const;

const nothing: BackupImportSummary = {
  mode: "merge", notesImported: 0, notesSkipped: 0, vocabularyImported: 0, vocabularySkipped: 0,
  tagsImported: 0, foldersImported: 0, groupsImported: 0, groupMembershipsImported: 0,
  reviewEntriesImported: 0, settingsRestored: false, warnings: [],
};

describe("the import summary reads as plain lines", () => {
  it("always shows notes and words, even when nothing came in", () => {
    expect(importSummaryLines(nothing, en)).toEqual(["Notes: 0 added, 0 skipped", "Words: 0 added, 0 skipped"]);
  });
  it("adds a line for each other kind the backup brought", () => {
    const full = { ...nothing, mode: "replace" as const, notesImported: 3, notesSkipped: 1, vocabularyImported: 12, vocabularySkipped: 2,
      tagsImported: 4, foldersImported: 1, groupsImported: 2, groupMembershipsImported: 9, reviewEntriesImported: 30, settingsRestored: true };
    expect(importSummaryLines(full, en)).toEqual([
      "Notes: 3 added, 1 skipped",
      "Words: 12 added, 2 skipped",
      "Tags: 4 added",
      "Folders: 1 added",
      "Groups: 2 added, 9 words placed in groups",
      "Review answers: 30 added",
      "Settings restored",
    ]);
  });
  it("shows memberships that landed in groups that were already there", () => {
    expect(importSummaryLines({ ...nothing, groupMembershipsImported: 5 }, en)).toContain("Groups: 0 added, 5 words placed in groups");
  });
  it("reads in Uzbek too", () => {
    expect(importSummaryLines({ ...nothing, notesImported: 2 }, uz)[0]).toBe("Yozuvlar: 2 ta qoʻshildi, 0 ta oʻtkazib yuborildi");
  });
});

describe("export and copy summaries", () => {
  it.each([
    { notes: 1, vocabulary: 1, tags: 1, bytes: 900, text: "Saved 1 note, 1 word and 1 tag (900 B) to /tmp/b.json" },
    { notes: 3, vocabulary: 12, tags: 0, bytes: 5324, text: "Saved 3 notes, 12 words and 0 tags (5.2 KB) to /tmp/b.json" },
  ])("$notes notes, $vocabulary words, $tags tags", ({ text, ...counts }) => {
    expect(exportSummary({ path: "/tmp/b.json", ...counts }, en)).toBe(text);
  });
  it.each([
    { count: 1, text: "1 problem" },
    { count: 51, text: "51 problems" },
  ])("$count problems read $text", ({ count, text }) => {
    expect(translateCount(en, "backup.problems", count)).toBe(text);
  });
  it("a database copy names its size and place", () => {
    expect(copySummary({ path: "/tmp/t.db", notes: 0, vocabulary: 0, tags: 0, bytes: 3 * 1024 * 1024 }, en)).toBe("Copied the database (3.0 MB) to /tmp/t.db");
  });
  it.each([
    { bytes: 0, language: "en" as const, text: "0 B" },
    { bytes: 1023, language: "en" as const, text: "1023 B" },
    { bytes: 1024, language: "en" as const, text: "1.0 KB" },
    { bytes: 1536 * 1024, language: "en" as const, text: "1.5 MB" },
    { bytes: 1023, language: "uz" as const, text: "1023 B" },
    { bytes: 23245, language: "uz" as const, text: "22,7 KB" },
    { bytes: 1536 * 1024, language: "uz" as const, text: "1,5 MB" },
    { bytes: 2000 * 1024 * 1024, language: "uz" as const, text: "2\u00a0000,0 MB" },
  ])("$bytes bytes read $text in $language", ({ bytes, language, text }) => {
    expect(formatBytes(bytes, language)).toBe(text);
  });
  it("the default backup name carries the local date", () => {
    expect(backupFileName("2026-12-13", "en")).toBe("Tessavol-backup-2026-12-13.json");
    expect(backupFileName("2026-12-13", "uz")).toBe("Tessavol-zaxira-2026-12-13.json");
  });
});
