// Moving notes between the notebook and files on disk.
import { notes as noteCommands } from "../../ipc/commands";
import { fileFilter, openFile, saveFile } from "../../ipc/dialog";
import type { Note } from "../../ipc/types";
import { noteExportName } from "../../lib/fileNames";
import { t } from "../../i18n";
import { attempt, notify } from "../../stores/notices";
import { pendingSaves, useNotes } from "../../stores/notes";

export async function exportNote(note: Note, extension: "md" | "txt") {
  await pendingSaves();
  const title = useNotes.getState().current?.id === note.id ? useNotes.getState().current!.title : note.title;
  const path = await attempt(() =>
    saveFile({
      title: t("notes.exportTitle"),
      defaultPath: noteExportName(title, extension),
      filters: [fileFilter("markdown"), fileFilter("plainText")],
    }),
  );
  if (!path) return;
  const result = await attempt(() => noteCommands.exportFile(note.id, path));
  if (result) notify(t("notes.exported", { path: result.path }));
}

/** A Markdown or text file becomes a new note; the native side keeps its Markdown formatting. */
export async function importNote() {
  const path = await attempt(() => openFile({ title: t("notes.importTitle"), filters: [fileFilter("markdown"), fileFilter("plainText")] }));
  if (!path) return;
  const note = await attempt(() => noteCommands.importFile(path));
  if (!note) return;
  await useNotes.getState().refresh();
  await useNotes.getState().open(note.id);
  notify(t("notes.imported", { title: note.title }));
}
