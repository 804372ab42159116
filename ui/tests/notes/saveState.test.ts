import { describe, expect, it } from "vitest";

// A bridge whose note saves wait until the test lets them answer.
const held: (() => void)[] = [];

(globalThis as { window?: unknown }).window = {
  __TESSAVOL__: {
    invoke: (name: string, args: Record<string, unknown>) => {
      if (name !== "notes_save") return Promise.resolve([]);
      return new Promise((resolve) =>
        held.push(() => resolve({ note: { id: args.id, ...(args.patch as object) }, wordsToday: 0, wordsAdded: 0 })),
      );
    },
    listen: () => () => {},
  },
};

const { useNotes } = await import("../../src/stores/notes");

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

async function answerNextSave() {
  await tick();
  held.shift()!();
  await tick();
}

describe("the save mark while the learner keeps typing", () => {
  it("says saved once the latest typing is saved, and not while newer typing waits", async () => {
    const notes = useNotes.getState();
    notes.markPending();
    void notes.save("n1", { contentText: "The ferry" });
    await tick();
    expect(useNotes.getState().saveState).toBe("saving");

    // More typing arrives while that save is on its way.
    notes.markPending();
    await answerNextSave();
    expect(useNotes.getState().saveState).toBe("pending");

    void notes.save("n1", { contentText: "The ferry left at dawn" });
    await tick();
    expect(useNotes.getState().saveState).toBe("saving");
    await answerNextSave();
    expect(useNotes.getState().saveState).toBe("saved");
  });
});

describe("Try again on a failed save", () => {
  it("sends the newest text, never the failed save's older one over what was saved since", async () => {
    const { useNotices } = await import("../../src/stores/notices");
    const sent: unknown[] = [];
    let failNext = true;
    (globalThis as { window: { __TESSAVOL__: unknown } }).window.__TESSAVOL__ = {
      invoke: (name: string, args: Record<string, unknown>) => {
        if (name !== "notes_save") return Promise.resolve([]);
        sent.push(args.patch);
        if (failNext) {
          failNext = false;
          return Promise.reject({ code: "DATABASE", message: "Could not read or write local data: database is locked", transient: true });
        }
        return Promise.resolve({ note: { id: args.id, ...(args.patch as object) }, wordsToday: 0, wordsAdded: 0 });
      },
      listen: () => () => {},
    };
    const notes = useNotes.getState();
    await notes.save("n2", { title: "Trip", contentText: "The ferry" });
    await notes.save("n2", { title: "Trip", contentText: "The ferry left at dawn" });
    const notice = useNotices.getState().notices.find((n) => n.retry);
    expect(notice).toBeDefined();
    notice!.retry!();
    await tick();
    expect(sent.at(-1)).toEqual({ title: "Trip", contentText: "The ferry left at dawn" });
  });
});
