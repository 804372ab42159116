import { AlertTriangle, Archive, CircleCheck, Database, FileSearch, Loader2, Merge, Replace } from "lucide-react";
import { useState, type ReactNode } from "react";
import { backup } from "../../ipc/commands";
import { openFile, saveFile, type FileFilter } from "../../ipc/dialog";
import type { BackupImportMode, BackupImportSummary, BackupInspection } from "../../ipc/types";
import { formatBytes } from "../../lib/bytes";
import { localDay } from "../../lib/days";
import { useTexts } from "../../lib/texts";
import { pendingSaves, useNotes } from "../../stores/notes";
import { attempt } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { backupFileName, copySummary, exportSummary, importSummaryLines, problemCount } from "./backupSummary";
import { BACKUP_TEXTS } from "./texts";
import "./backup.css";

const BACKUP_FILTER: FileFilter = { name: "Varnu backup", extensions: ["json"] };
const DATABASE_FILTER: FileFilter = { name: "SQLite database", extensions: ["db", "sqlite", "sqlite3"] };

type Running = null | "export" | "inspect" | "import" | "copy";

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

export default function BackupScreen() {
  const t = useTexts(BACKUP_TEXTS);
  const language = useSettings((s) => s.settings?.uiLanguage ?? "en");
  const [running, setRunning] = useState<Running>(null);
  const [exported, setExported] = useState<string | null>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const [inspection, setInspection] = useState<BackupInspection | null>(null);
  const [confirmReplace, setConfirmReplace] = useState(false);
  const [imported, setImported] = useState<BackupImportSummary | null>(null);

  const step = async <T,>(kind: Running, work: () => Promise<T>): Promise<T | undefined> => {
    setRunning(kind);
    try {
      return await attempt(work);
    } finally {
      setRunning(null);
    }
  };

  const exportBackup = async () => {
    const path = await attempt(() => saveFile({ title: t("exportDialog"), defaultPath: backupFileName(localDay()), filters: [BACKUP_FILTER] }));
    if (!path) return;
    const summary = await step("export", () => backup.exportTo(path));
    if (summary) setExported(exportSummary(summary, t));
  };

  const chooseBackup = async () => {
    const path = await attempt(() => openFile({ title: t("chooseDialog"), filters: [BACKUP_FILTER] }));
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
    setImported(summary);
    setInspection(null);
    // Screens that keep what they read show the restored notebook.
    useNotes.getState().close();
    void useNotes.getState().refresh();
    useVocabulary.getState().changed();
    if (summary.settingsRestored) void useSettings.getState().load();
  };

  const copyDatabase = async () => {
    const path = await attempt(() => saveFile({ title: t("copyDialog"), defaultPath: "tessavol.db", filters: [DATABASE_FILTER] }));
    if (!path) return;
    const summary = await step("copy", () => backup.databaseCopy(path));
    if (summary) setCopied(copySummary(summary, t));
  };

  const busy = running !== null;
  const spinner = (kind: Running, idle: ReactNode) => (running === kind ? <Loader2 size={15} className="spin" /> : idle);
  const date = (ms: number) => new Date(ms).toLocaleString(language === "uz" ? "uz-Latn-UZ" : "en-GB", { dateStyle: "long", timeStyle: "short" });

  return (
    <section className="screen backup" aria-busy={busy}>
      <header className="screen__header">
        <div>
          <h1>{t("title")}</h1>
          <p>{t("subtitle")}</p>
        </div>
      </header>

      <Panel icon={<Archive size={20} />} title={t("exportTitle")} hint={t("exportHint")}>
        <div className="backup-panel__actions">
          <button className="button button--primary" disabled={busy} onClick={() => void exportBackup()} data-action="export">
            {spinner("export", <Archive size={15} />)} {running === "export" ? t("exporting") : t("exportButton")}
          </button>
        </div>
        {exported && <Done>{exported}</Done>}
      </Panel>

      <Panel icon={<FileSearch size={20} />} title={t("importTitle")} hint={t("importHint")}>
        <div className="backup-panel__actions">
          <button className="button" disabled={busy} onClick={() => void chooseBackup()} data-action="choose">
            {spinner("inspect", <FileSearch size={15} />)} {running === "inspect" ? t("inspecting") : t("chooseButton")}
          </button>
        </div>
        {inspection && (
          <div className="backup-inspection">
            <p className="backup-inspection__file" title={inspection.path}>{inspection.path}</p>
            <p className="muted">{t("fileMadeBy", { version: inspection.appVersion, date: date(inspection.exportedAt), size: formatBytes(inspection.bytes) })}</p>
            <h3>{t("holds")}</h3>
            <dl className="backup-counts">
              <dt>{t("countNotes")}</dt><dd>{inspection.notes}</dd>
              <dt>{t("countWords")}</dt><dd>{inspection.vocabulary}</dd>
              <dt>{t("countTags")}</dt><dd>{inspection.tags}</dd>
              <dt>{t("countGroups")}</dt><dd>{inspection.groups}</dd>
              <dt>{t("countMemberships")}</dt><dd>{inspection.groupMemberships}</dd>
              <dt>{t("countReviews")}</dt><dd>{inspection.reviewEntries}</dd>
            </dl>
            <p className="muted">{inspection.hasSettings ? t("withSettings") : t("withoutSettings")}</p>
            {confirmReplace ? (
              <div className="backup-confirm" role="alertdialog" aria-label={t("replace")}
                onKeyDown={(e) => e.key === "Escape" && setConfirmReplace(false)}>
                <p><AlertTriangle size={16} /> {t("replaceConfirm")}</p>
                <div className="backup-panel__actions">
                  <button className="button button--danger" autoFocus onClick={() => void importBackup("replace")} data-action="replace-confirm">
                    <Replace size={15} /> {t("replaceYes")}
                  </button>
                  <button className="button button--ghost" onClick={() => setConfirmReplace(false)}>{t("cancel")}</button>
                </div>
              </div>
            ) : (
              <div className="backup-modes">
                <button className="backup-mode" disabled={busy} onClick={() => void importBackup("merge")} data-action="merge">
                  <Merge size={16} /> <strong>{t("merge")}</strong> <span>{t("mergeHint")}</span>
                </button>
                <button className="backup-mode backup-mode--danger" disabled={busy} onClick={() => setConfirmReplace(true)} data-action="replace">
                  <Replace size={16} /> <strong>{t("replace")}</strong> <span>{t("replaceHint")}</span>
                </button>
              </div>
            )}
          </div>
        )}
        {running === "import" && <p className="muted backup-progress"><Loader2 size={14} className="spin" /> {t("importing")}</p>}
        {imported && (
          <div className="backup-result" role="status">
            <Done>{imported.mode === "replace" ? t("importDoneReplace") : t("importDoneMerge")}</Done>
            <ul className="backup-result__lines">
              {importSummaryLines(imported, t).map((line) => <li key={line}>{line}</li>)}
            </ul>
            {imported.warnings.length === 0 ? (
              <p className="muted">{t("noProblems")}</p>
            ) : (
              <div className="backup-problems">
                <h3><AlertTriangle size={14} /> {problemCount(imported.warnings.length, t)}</h3>
                <ul>{imported.warnings.map((warning, i) => <li key={i}>{warning}</li>)}</ul>
              </div>
            )}
          </div>
        )}
      </Panel>

      <Panel icon={<Database size={20} />} title={t("copyTitle")} hint={t("copyHint")}>
        <div className="backup-panel__actions">
          <button className="button" disabled={busy} onClick={() => void copyDatabase()} data-action="copy">
            {spinner("copy", <Database size={15} />)} {running === "copy" ? t("copying") : t("copyButton")}
          </button>
        </div>
        {copied && <Done>{copied}</Done>}
      </Panel>
    </section>
  );
}
