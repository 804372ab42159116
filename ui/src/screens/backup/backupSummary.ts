// What a finished backup step tells the learner, in plain lines.
import type { BackupImportSummary, BackupWriteSummary } from "../../ipc/types";
import { translate, translateCount, type Language, type MessageKey, type Values } from "../../i18n";
import { formatBytes } from "../../lib/bytes";

export function exportSummary(summary: BackupWriteSummary, language: Language): string {
  return translate(language, "backup.exportDone", {
    notes: translateCount(language, "backup.notes", summary.notes),
    words: translateCount(language, "common.words", summary.vocabulary),
    tags: translateCount(language, "backup.tags", summary.tags),
    size: formatBytes(summary.bytes, language),
    path: summary.path,
  });
}

export function copySummary(summary: BackupWriteSummary, language: Language): string {
  return translate(language, "backup.copyDone", { size: formatBytes(summary.bytes, language), path: summary.path });
}

/** The counters of an import, one line per kind of record; kinds the backup brought nothing of
 *  are left out, except notes and words, which are always shown. */
export function importSummaryLines(summary: BackupImportSummary, language: Language): string[] {
  const t = (key: MessageKey, values?: Values) => translate(language, key, values);
  const lines = [
    t("backup.lineNotes", { added: summary.notesImported, skipped: summary.notesSkipped }),
    t("backup.lineWords", { added: summary.vocabularyImported, skipped: summary.vocabularySkipped }),
  ];
  if (summary.tagsImported > 0) lines.push(t("backup.lineTags", { added: summary.tagsImported }));
  if (summary.foldersImported > 0) lines.push(t("backup.lineFolders", { added: summary.foldersImported }));
  if (summary.groupsImported > 0 || summary.groupMembershipsImported > 0) {
    lines.push(t("backup.lineGroups", { added: summary.groupsImported, memberships: summary.groupMembershipsImported }));
  }
  if (summary.reviewEntriesImported > 0) lines.push(t("backup.lineReviews", { added: summary.reviewEntriesImported }));
  if (summary.settingsRestored) lines.push(t("backup.lineSettings"));
  return lines;
}

/** The default name of an exported backup: the program, the word for backup and the local date. */
export function backupFileName(day: string, language: Language): string {
  return translate(language, "backup.fileName", { day });
}
