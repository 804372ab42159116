// Native dialogs of the dialog plugin, and the opener for web addresses. Open and save take
// { title?, defaultPath?, filters?: [{ name, extensions }], multiple?, directory? } and answer the
// chosen path or null; open_url takes { url }.
import { t, type MessageKey } from "../i18n";
import { invoke } from "./client";

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenOptions {
  title?: string;
  filters: FileFilter[];
}

export interface SaveOptions {
  title?: string;
  defaultPath: string;
  filters: FileFilter[];
}

/** The chosen path, or null when the learner cancelled. */
export function openFile(options: OpenOptions): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { ...options, multiple: false, directory: false });
}

export function saveFile(options: SaveOptions): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

export function openUrl(url: string) {
  return invoke<null>("plugin:opener|open_url", { url });
}

const FILTERS = {
  media: { label: "files.media", extensions: ["mp4", "mkv", "webm", "mov", "mp3", "wav", "m4a", "aac", "ogg", "flac"] },
  readable: { label: "files.readable", extensions: ["pdf", "txt", "md", "markdown"] },
  markdown: { label: "files.markdown", extensions: ["md", "markdown"] },
  plainText: { label: "files.plainText", extensions: ["txt"] },
  backup: { label: "files.backup", extensions: ["json"] },
  database: { label: "files.database", extensions: ["db", "sqlite", "sqlite3"] },
} satisfies Record<string, { label: MessageKey; extensions: string[] }>;

/** A filter of the file dialogs, named in the interface language. */
export function fileFilter(kind: keyof typeof FILTERS): FileFilter {
  return { name: t(FILTERS[kind].label), extensions: FILTERS[kind].extensions };
}
