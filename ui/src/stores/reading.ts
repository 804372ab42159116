import { create } from "zustand";
import { reading as readingCommands } from "../ipc/commands";
import { fileFilter, openFile } from "../ipc/dialog";
import { localFileUrl } from "../ipc/localFiles";
import { t } from "../i18n";
import { attempt } from "./notices";

export type ReadingDocument =
  | { kind: "text"; path: string; title: string; body: string }
  | { kind: "pdf"; path: string; title: string; url: string };

interface ReadingState {
  document: ReadingDocument | null;
  opening: boolean;
  choose(): Promise<void>;
  open(path: string): Promise<void>;
}

const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

export const useReading = create<ReadingState>((set, get) => ({
  document: null,
  opening: false,
  choose: async () => {
    const path = await attempt(() => openFile({ title: t("reading.dialogTitle"), filters: [fileFilter("readable")] }));
    if (path) await get().open(path);
  },
  open: async (path) => {
    set({ opening: true });
    const document = await attempt(async (): Promise<ReadingDocument> => {
      if (/\.pdf$/i.test(path)) {
        return { kind: "pdf", path, title: fileName(path).replace(/\.pdf$/i, ""), url: await localFileUrl(path) };
      }
      const text = await readingCommands.openText(path);
      return { kind: "text", path, title: text.title, body: text.body };
    }, () => void get().open(path));
    set({ opening: false, ...(document ? { document } : {}) });
  },
}));
