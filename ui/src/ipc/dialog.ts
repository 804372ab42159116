// Native dialogs of the dialog plugin, and the opener for web addresses. Open and save take
// { title?, defaultPath?, filters?: [{ name, extensions }], multiple?, directory? } and answer the
// chosen path or null; open_url takes { url }.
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

export const FILTERS = {
  media: { name: "Media files (Audio & Video)", extensions: ["mp4", "mkv", "webm", "mov", "mp3", "wav", "m4a", "aac", "ogg", "flac"] },
  readable: { name: "Readable files (PDF & text)", extensions: ["pdf", "txt", "md", "markdown"] },
  markdown: { name: "Markdown", extensions: ["md", "markdown"] },
  plainText: { name: "Plain text", extensions: ["txt"] },
} satisfies Record<string, FileFilter>;
