import { AlertTriangle, Archive, CircleCheck, Database, FileSearch, Loader2, Merge, Replace } from "lucide-react";
import { useState, type ReactNode } from "react";
import { backup } from "../../ipc/commands";
import { fileFilter, openFile, saveFile } from "../../ipc/dialog";
import type { BackupImportMode, BackupImportSummary, BackupInspection } from "../../ipc/types";
import { formatBytes } from "../../lib/bytes";
import { localDay } from "../../lib/days";
import { useT, type MessageKey } from "../../i18n";
import { pendingSaves, useNotes } from "../../stores/notes";
import { attempt } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { backupFileName, copySummary, exportSummary, importSummaryLines } from "./backupSummary";
import { MORE_PROBLEMS, problemText, sortProblems, unlistedReviews } from "./problems";
import "./backup.css";

type Running = null | "export" | "inspect" | "import" | "copy";

/** What the learner has that a backup does not carry: after a restore elsewhere it is not there. */
const LEFT_OUT: MessageKey[] = [
  "backup.leftOut.speaking", "backup.leftOut.facts", "backup.leftOut.lookups", "backup.leftOut.writing",
  "backup.leftOut.caches", "backup.leftOut.senses", "backup.leftOut.aiKey",
];

function Panel({ icon, title, hint, children }: { icon: ReactNode; title: string; hint: string; children: ReactNode }) {
  return (
    <div className="backup-panel">
      <div className="backup-panel__icon" aria-hidden>{icon}</div>
      <div className="backup-panel__body">
        <h2>{title}</h2>
        <p className="muted">{hint}</p>
        {children}
      </div>
    </div>
  );
}

function Done({ children }: { children: ReactNode }) {
  return <p className="backup-done" role="status"><CircleCheck size={15} /> <span>{children}</span></p>;
}

/** An import's answer; `reviewsInFile` is how many review answers the file held. */
function ImportResult({ summary, reviewsInFile }: { summary: BackupImportSummary; reviewsInFile: number }) {
  const { t, tc, language } = useT();
  const { alreadyHere, problems, total, cut } = sortProblems(summary.warnings);
  const unlisted = cut ? unlistedReviews(summary.warnings, reviewsInFile, summary.reviewEntriesImported) : null;
  return (
    <div className="backup-result" role="status">
      <Done>{summary.mode === "replace" ? t("backup.importDoneReplace") : t("backup.importDoneMerge")}</Done>
      <ul className="backup-result__lines">
        {importSummaryLines(summary, language).map((line) => <li key={line}>{line}</li>)}
        {alreadyHere > 0 && <li className="backup-result__already">{tc(cut ? "backup.alreadyHereAtLeast" : "backup.alreadyHere", alreadyHere)}</li>}
      </ul>
      {total === 0 && !cut && <p className="muted">{t("backup.noProblems")}</p>}
      {total > 0 && (
        <div className="backup-problems">
          <h3><AlertTriangle size={14} /> {tc("backup.problems", total)}</h3>
          <ul>
            {problems.map(({ text, count }) => (
              <li key={text}>
                {problemText(language, text)}
                {count > 1 && <span className="backup-problems__count">{tc("backup.times", count)}</span>}
              </li>
            ))}
          </ul>
        </div>
      )}
      {cut && (
        <p className="muted backup-result__more">
          {unlisted === null ? problemText(language, MORE_PROBLEMS) : tc("backup.moreReviews", unlisted)}
        </p>
      )}
    </div>
  );
}

export default function BackupScreen() {
  const { t, language, date } = useT();
  const [running, setRunning] = useState<Running>(null);
  const [exported, setExported] = useState<string | null>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const [inspection, setInspection] = useState<BackupInspection | null>(null);
  const [confirmReplace, setConfirmReplace] = useState(false);
  const [imported, setImported] = useState<{ summary: BackupImportSummary; reviewsInFile: number } | null>(null);

  const step = async <T,>(kind: Running, work: () => Promise<T>): Promise<T | undefined> => {
    setRunning(kind);
    try {
      return await attempt(work);
    } finally {
      setRunning(null);
    }
  };

  const exportBackup = async () => {
    const path = await attempt(() => saveFile({ title: t("backup.exportTitle"), defaultPath: backupFileName(localDay(), language), filters: [fileFilter("backup")] }));
    if (!path) return;
    const summary = await step("export", () => backup.exportTo(path));
    if (summary) setExported(exportSummary(summary, language));
  };

  const chooseBackup = async () => {
    const path = await attempt(() => openFile({ title: t("backup.chooseDialog"), filters: [fileFilter("backup")] }));
    if (!path) return;
    setImported(null);
    setConfirmReplace(false);
    const found = await step("inspect", () => backup.inspect(path));
    setInspection(found ?? null);
  };

  const importBackup = async (mode: BackupImportMode) => {
    if (!inspection) return;
    setConfirmReplace(false);
    // What is typed goes in first, so the import sees (and a replace removes) the saved note.
    await pendingSaves();
    const summary = await step("import", () => backup.importFrom(inspection.path, mode));
    if (!summary) return;
    setImported({ summary, reviewsInFile: inspection.reviewEntries });
    setInspection(null);
    // Screens that keep what they read show the restored notebook.
    useNotes.getState().close();
    void useNotes.getState().refresh();
    useVocabulary.getState().changed();
    if (summary.settingsRestored) void useSettings.getState().load();
  };

  const copyDatabase = async () => {
    const path = await attempt(() => saveFile({ title: t("backup.copyTitle"), defaultPath: "tessavol.db", filters: [fileFilter("database")] }));
    if (!path) return;
    const summary = await step("copy", () => backup.databaseCopy(path));
    if (summary) setCopied(copySummary(summary, language));
  };

  const busy = running !== null;
  const spinner = (kind: Running, idle: ReactNode) => (running === kind ? <Loader2 size={15} className="spin" /> : idle);

  return (
    <section className="screen backup" aria-busy={busy}>
      <header className="screen__header">
        <div>
          <h1>{t("backup.title")}</h1>
          <p>{t("backup.subtitle")}</p>
        </div>
      </header>

      <Panel icon={<Archive size={20} />} title={t("backup.exportTitle")} hint={t("backup.exportHint")}>
        <p className="muted">{t("backup.leftOut")}</p>
        <ul className="backup-left-out">
          {LEFT_OUT.map((key) => <li key={key}>{t(key)}</li>)}
        </ul>
        <div className="backup-panel__actions">
          <button className="button button--primary" disabled={busy} onClick={() => void exportBackup()} data-action="export">
            {spinner("export", <Archive size={15} />)} {running === "export" ? t("backup.exporting") : t("backup.exportButton")}
          </button>
        </div>
        {exported && <Done>{exported}</Done>}
      </Panel>

      <Panel icon={<FileSearch size={20} />} title={t("backup.importTitle")} hint={t("backup.importHint")}>
        <div className="backup-panel__actions">
          <button className="button" disabled={busy} onClick={() => void chooseBackup()} data-action="choose">
            {spinner("inspect", <FileSearch size={15} />)} {running === "inspect" ? t("backup.reading") : t("backup.chooseButton")}
          </button>
        </div>
        {inspection && (
          <div className="backup-inspection">
            <p className="backup-inspection__file" title={inspection.path}>{inspection.path}</p>
            <p className="muted">{t("backup.fileMadeBy", { version: inspection.appVersion, date: date(inspection.exportedAt, "fullTime"), size: formatBytes(inspection.bytes, language) })}</p>
            <h3>{t("backup.holds")}</h3>
            <dl className="backup-counts">
              <dt>{t("backup.countNotes")}</dt><dd>{inspection.notes}</dd>
              <dt>{t("vocab.words")}</dt><dd>{inspection.vocabulary}</dd>
              <dt>{t("vocab.tags")}</dt><dd>{inspection.tags}</dd>
              <dt>{t("vocab.groups")}</dt><dd>{inspection.groups}</dd>
              <dt>{t("backup.countMemberships")}</dt><dd>{inspection.groupMemberships}</dd>
              <dt>{t("backup.countReviews")}</dt><dd>{inspection.reviewEntries}</dd>
            </dl>
            <p className="muted">{inspection.hasSettings ? t("backup.withSettings") : t("backup.withoutSettings")}</p>
            {confirmReplace ? (
              <div className="backup-confirm" role="alertdialog" aria-label={t("backup.replace")}
                onKeyDown={(e) => e.key === "Escape" && setConfirmReplace(false)}>
                <p><AlertTriangle size={16} /> {t("backup.replaceConfirm")}</p>
                <div className="backup-panel__actions">
                  {/* Cancel comes first and has the focus: Enter must not wipe the notebook. */}
                  <button className="button" autoFocus onClick={() => setConfirmReplace(false)} data-action="replace-cancel">{t("common.cancel")}</button>
                  <button className="button button--danger" onClick={() => void importBackup("replace")} data-action="replace-confirm">
                    <Replace size={15} /> {t("backup.replaceYes")}
                  </button>
                </div>
              </div>
            ) : (
              <div className="backup-modes">
                <button className="backup-mode" disabled={busy} onClick={() => void importBackup("merge")} data-action="merge">
                  <Merge size={16} /> <strong>{t("backup.merge")}</strong> <span>{t("backup.mergeHint")}</span>
                </button>
                <button className="backup-mode backup-mode--danger" disabled={busy} onClick={() => setConfirmReplace(true)} data-action="replace">
                  <Replace size={16} /> <strong>{t("backup.replace")}</strong> <span>{t("backup.replaceHint")}</span>
                </button>
              </div>
            )}
          </div>
        )}
        {running === "import" && <p className="muted backup-progress"><Loader2 size={14} className="spin" /> {t("backup.importing")}</p>}
        {imported && <ImportResult {...imported} />}
      </Panel>

      <Panel icon={<Database size={20} />} title={t("backup.copyTitle")} hint={t("backup.copyHint")}>
        <div className="backup-panel__actions">
          <button className="button" disabled={busy} onClick={() => void copyDatabase()} data-action="copy">
            {spinner("copy", <Database size={15} />)} {running === "copy" ? t("backup.copying") : t("backup.copyButton")}
          </button>
        </div>
        {copied && <Done>{copied}</Done>}
      </Panel>
    </section>
  );
}
