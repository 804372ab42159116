import { afterEach, beforeEach, describe, expect, it } from "vitest";

// A bridge that records the commands in the order they are answered (each takes a moment, as it
// does from the program) and keeps the page's listeners, so a test can send an event.
const answered: string[] = [];
const listeners = new Map<string, (delivered: unknown) => void>();

(globalThis as { window?: unknown }).window = {
  __TESSAVOL__: {
    invoke: async (name: string, args: Record<string, unknown>) => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      answered.push(name);
      if (name === "notes_save") return { note: { id: args.id, ...(args.patch as object) }, wordsToday: 0, wordsAdded: 0 };
      if (name === "notes_list") return [];
      return null;
    },
    listen: (event: string, handler: (delivered: unknown) => void) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  },
};

const { closeWindow, listenForCloseRequests } = await import("../src/lib/closeWindow");
const { registerEditorFlush, useNotes } = await import("../src/stores/notes");
const { useVocabulary } = await import("../src/stores/vocabulary");

const settle = () => new Promise((resolve) => setTimeout(resolve, 40));
const closes = () => answered.filter((name) => name === "plugin:window|close").length;

// The open note holds typing its autosave has not handed in yet.
let stopFlush: () => void = () => {};
let stopListening: () => void = () => {};

beforeEach(async () => {
  await settle();
  answered.length = 0;
  useVocabulary.setState({ editing: { kind: "new" }, dirty: false, pending: undefined });
  let unsaved = true;
  stopFlush = registerEditorFlush(() => {
    if (unsaved) void useNotes.getState().save("n1", { contentText: "Gulls followed." });
    unsaved = false;
  });
  stopListening = listenForCloseRequests();
});
afterEach(() => {
  stopFlush();
  stopListening();
});

/** The native side asks for a close, as the window manager (force false) or a signal (true) does. */
function closeRequested(force: boolean) {
  listeners.get("close-requested")!({ event: "close-requested", payload: { force } });
}

describe("closing the window", () => {
  it.each([
    ["the close button", () => void closeWindow()],
    ["the window manager's close", () => closeRequested(false)],
    ["a signal to end", () => closeRequested(true)],
  ])("with nothing unsaved in the notebook, %s saves the note's typing and then closes", async (_, close) => {
    close();
    await settle();
    expect(answered.filter((name) => name !== "notes_list")).toEqual(["notes_save", "plugin:window|close"]);
  });

  it.each([
    ["the close button", () => void closeWindow()],
    ["the window manager's close", () => closeRequested(false)],
  ])("with an unsaved word, %s asks first and the window stays, the note's typing saved already", async (_, close) => {
    useVocabulary.setState({ dirty: true });
    close();
    await settle();
    expect(useVocabulary.getState().pending).toBe("away");
    expect(closes()).toBe(0);
    expect(answered).toContain("notes_save");

    useVocabulary.getState().keepEditing();
    await settle();
    expect(useVocabulary.getState().pending).toBeUndefined();
    expect(useVocabulary.getState().editing).toEqual({ kind: "new" });
    expect(closes()).toBe(0);
  });

  it("with an unsaved word, Discard saves the note's typing and then closes", async () => {
    useVocabulary.setState({ dirty: true });
    void closeWindow();
    await settle();
    useVocabulary.getState().discard();
    await settle();
    expect(useVocabulary.getState().pending).toBeUndefined();
    expect(answered.filter((name) => name !== "notes_list")).toEqual(["notes_save", "plugin:window|close"]);
  });

  it("a signal to end does not wait for an answer about an unsaved word", async () => {
    useVocabulary.setState({ dirty: true });
    closeRequested(true);
    await settle();
    expect(useVocabulary.getState().pending).toBeUndefined();
    expect(answered.filter((name) => name !== "notes_list")).toEqual(["notes_save", "plugin:window|close"]);
  });

  it("a close overtaken by a click on another word is not carried out when that question is answered", async () => {
    useVocabulary.setState({ dirty: true });
    void closeWindow();
    await settle();
    useVocabulary.getState().edit({ kind: "word", id: "w-2" });
    expect(useVocabulary.getState().pending).toEqual({ kind: "word", id: "w-2" });
    useVocabulary.getState().discard();
    await settle();
    expect(useVocabulary.getState().editing).toEqual({ kind: "word", id: "w-2" });
    expect(closes()).toBe(0);
  });

  it("a second close while the question shows closes once, after Discard", async () => {
    useVocabulary.setState({ dirty: true });
    void closeWindow();
    closeRequested(false);
    await settle();
    useVocabulary.getState().discard();
    await settle();
    expect(closes()).toBe(1);
  });
});
