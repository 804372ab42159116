import { beforeEach, describe, expect, it } from "vitest";
import type { Note } from "../../src/ipc/types";

// The store talks to the program through the window's bridge; here a small one keeps the notes
// in memory and records every command it is asked for.
const stored = new Map<string, Note>();
const calls: string[] = [];
let nextId = 1;

function noteOf(fields: Partial<Note>): Note {
  const id = `n${nextId++}`;
  return {
    id, title: "", contentHtml: "", contentText: "", wordCount: 0, charCount: 0, isFavorite: false,
    isListening: false, audioPath: null, createdAt: 1, updatedAt: 1, ...fields,
  };
}

const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
  notes_create: ({ input }) => {
    const note = noteOf(input as Partial<Note>);
    stored.set(note.id, note);
    return note;
  },
  notes_get: ({ id }) => stored.get(id as string),
  notes_list: () => [...stored.values()],
  notes_save: ({ id, patch }) => {
    const note = { ...stored.get(id as string)!, ...(patch as Partial<Note>) };
    stored.set(note.id, note);
    return { note, wordsToday: 0, wordsAdded: 0 };
  },
  notes_delete: ({ id }) => {
    stored.delete(id as string);
    return null;
  },
};

(globalThis as { window?: unknown }).window = {
  __TESSAVOL__: {
    invoke: async (name: string, args: Record<string, unknown>) => {
      calls.push(name);
      // Every answer takes a moment, as it does from the program.
      await new Promise((resolve) => setTimeout(resolve, 5));
      return handlers[name](args);
    },
    listen: () => () => {},
  },
};

const { claimTitleFocus, isBlankNote, registerEditorFlush, useNotes } = await import("../../src/stores/notes");
const { useNav } = await import("../../src/stores/nav");

const settle = () => new Promise((resolve) => setTimeout(resolve, 60));

beforeEach(async () => {
  await settle();
  stored.clear();
  calls.length = 0;
  useNotes.setState({ current: null, summaries: [] });
  useNav.setState({ screen: "notes" });
});

describe("a blank note", () => {
  it.each([
    [{ title: "", contentText: "", audioPath: null }, true],
    [{ title: "  ", contentText: "\n \n", audioPath: null }, true],
    [{ title: "London", contentText: "", audioPath: null }, false],
    [{ title: "", contentText: "Rain again.", audioPath: null }, false],
    // A listening note that follows a file is the learner's, even before a word is written.
    [{ title: "", contentText: "", audioPath: "/home/aziz/lesson 3.mp3" }, false],
  ])("%o is blank: %s", (note, blank) => {
    expect(isBlankNote(note)).toBe(blank);
  });
});

describe("making a note", () => {
  it("makes one note however often New is pressed while the first is on its way", async () => {
    const answers = await Promise.all([useNotes.getState().create(), useNotes.getState().create(), useNotes.getState().create()]);
    expect(calls.filter((c) => c === "notes_create")).toHaveLength(1);
    expect(new Set(answers.map((n) => n?.id)).size).toBe(1);
    expect(stored.size).toBe(1);
  });

  it("hands the focus to the new note's title, once", async () => {
    const note = (await useNotes.getState().create())!;
    expect(claimTitleFocus("some other note")).toBe(false);
    expect(claimTitleFocus(note.id)).toBe(true);
    expect(claimTitleFocus(note.id)).toBe(false);
  });
});

describe("leaving a note", () => {
  it("deletes a note left blank when another note opens, and keeps the other", async () => {
    const kept = handlers.notes_create({ input: { title: "Harbour diary" } }) as Note;
    await useNotes.getState().create();
    await useNotes.getState().open(kept.id);
    expect([...stored.keys()]).toEqual([kept.id]);
    expect(useNotes.getState().current?.id).toBe(kept.id);
    expect(useNotes.getState().summaries.map((s) => s.id)).toEqual([kept.id]);
  });

  it("deletes a blank note when the learner goes to another screen", async () => {
    await useNotes.getState().create();
    useNav.getState().go("dashboard");
    await settle();
    expect(stored.size).toBe(0);
    expect(useNotes.getState().current).toBeNull();
  });

  it("keeps a note whose only title is still waiting for its autosave", async () => {
    const note = (await useNotes.getState().create())!;
    const stop = registerEditorFlush(() => void useNotes.getState().save(note.id, { title: "London" }));
    useNav.getState().go("dashboard");
    await settle();
    stop();
    expect(stored.get(note.id)?.title).toBe("London");
    expect(calls).not.toContain("notes_delete");
  });

  it("keeps a note going back to the list when it has text, and not when it is blank", async () => {
    const note = (await useNotes.getState().create())!;
    await useNotes.getState().save(note.id, { contentText: "Rain again.", contentHtml: "<p>Rain again.</p>" });
    await useNotes.getState().leave();
    expect(stored.has(note.id)).toBe(true);
    await useNotes.getState().create();
    await useNotes.getState().leave();
    expect([...stored.keys()]).toEqual([note.id]);
  });

  it("a new note replaces a blank one instead of piling up beside it", async () => {
    for (let i = 0; i < 4; i++) await useNotes.getState().create();
    expect(stored.size).toBe(1);
    expect(calls.filter((c) => c === "notes_delete")).toHaveLength(3);
  });
});
