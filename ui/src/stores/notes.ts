import { create } from "zustand";
import { notes as noteCommands } from "../ipc/commands";
import type { Note, NotePatch, NoteSort, NoteSummary } from "../ipc/types";
import { localDay } from "../lib/days";
import { oneAtATime } from "../lib/oneAtATime";
import { useNav } from "./nav";
import { attempt, reportFailure } from "./notices";

export type SaveState = "saved" | "pending" | "saving" | "failed";

interface NotesState {
  summaries: NoteSummary[];
  query: string;
  sort: NoteSort;
  favoritesOnly: boolean;
  listeningOnly: boolean;
  current: Note | null;
  saveState: SaveState;
  wordsToday: number | null;
  setFilter(filter: Partial<Pick<NotesState, "query" | "sort" | "favoritesOnly" | "listeningOnly">>): void;
  refresh(): Promise<void>;
  open(id: string): Promise<void>;
  close(): void;
  /** Closes the open note; one left blank is deleted rather than kept as a stray "Untitled". */
  leave(): Promise<void>;
  create(isListening?: boolean): Promise<Note | undefined>;
  markPending(): void;
  save(id: string, patch: NotePatch): Promise<void>;
  setFavorite(id: string, value: boolean): Promise<void>;
  setListening(id: string, value: boolean): Promise<void>;
  duplicate(id: string): Promise<void>;
  remove(id: string): Promise<void>;
  adopt(note: Note): void;
}

// Writes to notes run one after another; reads that must see them wait for the queue.
const queued = oneAtATime();

/** A note with nothing of the learner's in it: no title, no text and no followed file. */
export function isBlankNote(note: Pick<Note, "title" | "contentText" | "audioPath">): boolean {
  return !note.title.trim() && !note.contentText.trim() && !note.audioPath;
}

// The note just created, whose editor takes the focus into its title when it appears.
let titleFocusFor: string | null = null;

/** True once, for the editor of the note just created. */
export function claimTitleFocus(id: string): boolean {
  if (titleFocusFor !== id) return false;
  titleFocusFor = null;
  return true;
}

// One create at a time: a second "New" while the first is on its way answers the same note.
let creating: Promise<Note | undefined> | null = null;

// Changes the open editor has reported, counted so that a save knows whether newer ones wait.
let changes = 0;

// The newest text handed in for each note. "Try again" on a failed save sends this, never the
// failed save's own older text, which would overwrite what was saved since.
const newest = new Map<string, NotePatch>();

// The open editor's way to hand in what it holds but has not saved yet (its autosave timer may
// still be running when the learner exports, duplicates or deletes).
let flushEditor: (() => void) | null = null;

export function registerEditorFlush(flush: () => void): () => void {
  flushEditor = flush;
  return () => {
    if (flushEditor === flush) flushEditor = null;
  };
}

export const useNotes = create<NotesState>((set, get) => ({
  summaries: [],
  query: "",
  sort: "recentlyModified",
  favoritesOnly: false,
  listeningOnly: false,
  current: null,
  saveState: "saved",
  wordsToday: null,

  setFilter: (filter) => {
    set(filter);
    void get().refresh();
  },

  refresh: async () => {
    const { query, sort, favoritesOnly, listeningOnly } = get();
    const list = await attempt(
      () => noteCommands.list({ query: query || undefined, sort, favoritesOnly, listeningOnly }),
      () => void get().refresh(),
    );
    if (list) set({ summaries: list });
  },

  open: async (id) => {
    if (get().current?.id !== id) await discardIfBlank();
    await pendingSaves();
    const note = await attempt(() => noteCommands.get(id), () => void get().open(id));
    if (note) set({ current: note, saveState: "saved" });
  },

  close: () => set({ current: null }),

  leave: async () => {
    await discardIfBlank();
    set({ current: null });
  },

  create: (isListening = false) => {
    creating ??= (async () => {
      await discardIfBlank();
      const note = await attempt(() => noteCommands.create({ title: "", contentHtml: "", isListening }));
      if (note) {
        titleFocusFor = note.id;
        set({ current: note, saveState: "saved" });
        await get().refresh();
      }
      return note;
    })().finally(() => {
      creating = null;
    });
    return creating;
  },

  markPending: () => {
    changes += 1;
    set({ saveState: "pending" });
  },

  save: (id, patch) => {
    // The note in the store carries the text at once, so an editor opened before the answer
    // arrives (the floating window, say) starts from what was typed, not from the last save.
    newest.set(id, { ...newest.get(id), ...patch });
    const current = get().current;
    if (current?.id === id) set({ current: { ...current, ...patch } });
    // Typing goes on while a save is on its way; the mark says "saved" only for the latest text.
    const carried = changes;
    const run = async () => {
      if (changes === carried) set({ saveState: "saving" });
      try {
        const result = await noteCommands.save(id, patch, localDay());
        const current = get().current;
        set({
          saveState: changes === carried ? "saved" : "pending",
          wordsToday: result.wordsToday,
          current: current?.id === id ? result.note : current,
        });
        void get().refresh();
      } catch (reason) {
        set({ saveState: "failed" });
        reportFailure(reason, () => void get().save(id, newest.get(id) ?? patch));
      }
    };
    return queued(run);
  },

  setFavorite: async (id, value) => {
    const note = await queued(() => attempt(() => noteCommands.update(id, { isFavorite: value })));
    if (note) get().adopt(note);
  },

  setListening: async (id, value) => {
    const note = await queued(() => attempt(() => noteCommands.update(id, { isListening: value })));
    if (note) get().adopt(note);
  },

  duplicate: async (id) => {
    await pendingSaves();
    const copy = await attempt(() => noteCommands.duplicate(id));
    if (copy) {
      set({ current: copy, saveState: "saved" });
      await get().refresh();
    }
  },

  remove: async (id) => {
    await pendingSaves();
    const done = await queued(() =>
      attempt(async () => {
        await noteCommands.remove(id);
        return true;
      }),
    );
    if (done) {
      if (get().current?.id === id) set({ current: null });
      await get().refresh();
    }
  },

  adopt: (note) => {
    if (get().current?.id === note.id) set({ current: note });
    void get().refresh();
  },
}));

/** Saves what the editor still holds, and settles once every write queued so far has settled. */
export function pendingSaves(): Promise<void> {
  flushEditor?.();
  return queued(async () => undefined);
}

/** The learner moves away from the open note: once its pending save has landed, a note still
 *  blank is deleted. */
async function discardIfBlank() {
  const left = useNotes.getState().current;
  if (!left) return;
  await pendingSaves();
  const now = useNotes.getState().current;
  if (now?.id === left.id && isBlankNote(now)) await useNotes.getState().remove(now.id);
}

useNav.subscribe((state, previous) => {
  if (previous.screen === "notes" && state.screen !== "notes") void discardIfBlank();
});
