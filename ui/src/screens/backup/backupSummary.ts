// What a finished backup step tells the learner, in plain lines.
import type { BackupImportSummary, BackupWriteSummary } from "../../ipc/types";
import { formatBytes } from "../../lib/bytes";
import type { Translate } from "../../lib/texts";
import type { BackupText } from "./texts";

type T = Translate<BackupText>;

function counted(count: number, one: BackupText, many: BackupText, t: T) {
  return count === 1 ? t(one) : t(many, { count });
}

export function exportSummary(summary: BackupWriteSummary, t: T): string {
  return t("exportDone", {
    notes: counted(summary.notes, "oneNote", "manyNotes", t),
    words: counted(summary.vocabulary, "oneWord", "manyWords", t),
    tags: counted(summary.tags, "oneTag", "manyTags", t),
    size: formatBytes(summary.bytes),
    path: summary.path,
  });
}

export function problemCount(count: number, t: T): string {
  return counted(count, "oneProblem", "manyProblems", t);
}

export function copySummary(summary: BackupWriteSummary, t: T): string {
  return t("copyDone", { size: formatBytes(summary.bytes), path: summary.path });
}

/** The counters of an import, one line per kind of record; kinds the backup brought nothing of
 *  are left out, except notes and words, which are always shown. */
export function importSummaryLines(summary: BackupImportSummary, t: T): string[] {
  const lines = [
    t("lineNotes", { added: summary.notesImported, skipped: summary.notesSkipped }),
    t("lineWords", { added: summary.vocabularyImported, skipped: summary.vocabularySkipped }),
  ];
  if (summary.tagsImported > 0) lines.push(t("lineTags", { added: summary.tagsImported }));
  if (summary.foldersImported > 0) lines.push(t("lineFolders", { added: summary.foldersImported }));
  if (summary.groupsImported > 0 || summary.groupMembershipsImported > 0) {
    lines.push(t("lineGroups", { added: summary.groupsImported, memberships: summary.groupMembershipsImported }));
  }
  if (summary.reviewEntriesImported > 0) lines.push(t("lineReviews", { added: summary.reviewEntriesImported }));
  if (summary.settingsRestored) lines.push(t("lineSettings"));
  return lines;
}

/** The default name of an exported backup: "Tessavol-backup-" and the local date. */
export function backupFileName(day: string): string {
  return `Tessavol-backup-${day}.json`;
}
