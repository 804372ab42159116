import { beforeEach, describe, expect, it } from "vitest";

// The program's count of words that need review, changed by the commands that change words as the
// program would; every answer takes a moment. Resetting a word's review is refused here. The learner stays on the notes screen throughout.
let due = 0;
let countDelays: number[] = [];
const sent: string[] = [];

const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
  vocabulary_save: ({ input }) => {
    due += 1;
    return { id: "w-new", word: (input as { word: string }).word, createdAt: Date.now() };
  },
  vocabulary_delete: () => {
    due -= 1;
    return null;
  },
  vocabulary_delete_many: ({ ids }) => {
    due -= (ids as string[]).length;
    return (ids as string[]).length;
  },
  vocabulary_page: () => ({ items: [], total: 0 }),
  vocabulary_set_favorite: ({ id }) => ({ id, isFavorite: true }),
  review_submit: () => {
    due -= 1;
    return { evaluation: "correct" };
  },
  review_grade: () => {
    due += 1;
    return { item: {} };
  },
  backup_import: () => {
    due = 40;
    return { mode: "replace" };
  },
  settings_update: () => {
    due = 20;
    return { learnerCefrLevel: "B1" };
  },
  review_due_count: () => due,
};

(globalThis as { window?: unknown }).window = {
  __TESSAVOL__: {
    invoke: async (name: string, args: Record<string, unknown>) => {
      sent.push(name);
      // The program answers for the moment it was asked.
      const answer = handlers[name]?.(args);
      const delay = name === "review_due_count" ? countDelays.shift() ?? 5 : 5;
      await new Promise((resolve) => setTimeout(resolve, delay));
      if (!handlers[name]) throw { code: "INTERNAL", message: `no ${name} here`, transient: false };
      return answer;
    },
    listen: () => () => undefined,
  },
};

const { useDue } = await import("../src/stores/due");
const { useNav } = await import("../src/stores/nav");
const { saveWord, useVocabulary } = await import("../src/stores/vocabulary");
const { backup, review, settings } = await import("../src/ipc/commands");

const settle = () => new Promise((resolve) => setTimeout(resolve, 60));

beforeEach(async () => {
  await settle();
  due = 12;
  countDelays = [];
  useDue.setState({ count: 12 });
  useNav.setState({ screen: "notes" });
  sent.length = 0;
});

describe("the Review badge", () => {
  it.each<[string, () => Promise<unknown>, number]>([
    ["a word saved from the dictionary panel", () => saveWord({ word: "harbour", translation: "bandargoh" }), 13],
    ["a word deleted", () => useVocabulary.getState().deleteWords(["w-1"]), 11],
    ["words deleted together", () => useVocabulary.getState().deleteWords(["w-1", "w-2", "w-3"]), 9],
    ["an answer checked in a review", () => review.submit({ attemptId: "a-1", wordId: "w-1", mode: "scheduled", exerciseType: "activeRecall", answer: "port", hintUsed: false, guided: false }), 11],
    ["a grade given in practice", () => review.grade("w-1", "again"), 13],
    ["a backup restored", () => backup.importFrom("/tmp/notebook.json", "replace"), 40],
    ["a new level set, which decides whether production counts", () => settings.update({ learnerCefrLevel: "B1" }), 20],
  ])("follows %s at once, without a screen change", async (_, change, count) => {
    await change();
    await settle();
    expect(useDue.getState().count).toBe(count);
    expect(useNav.getState().screen).toBe("notes");
  });

  it("is not asked again for what changes no word, or for a change that failed", async () => {
    await useVocabulary.getState().setFavorite({ id: "w-1" } as never, true);
    await review.reset("w-1").catch(() => undefined);
    await settle();
    expect(sent).not.toContain("review_due_count");
  });

  it("shows the newest count when an older answer arrives after it", async () => {
    countDelays = [40, 5];
    await saveWord({ word: "harbour" });
    await saveWord({ word: "ferry" });
    await settle();
    expect(useDue.getState().count).toBe(14);
  });
});
