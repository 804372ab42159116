import { afterEach, describe, expect, it, vi } from "vitest";

// The native side answers every change to a group's words with two words changed; the library and
// the lists it reloads afterwards come back empty.
vi.mock("../../src/ipc/commands", () => {
  const changed = vi.fn(async () => ({ requested: 2, affected: 2 }));
  const none = vi.fn(async () => []);
  return {
    groups: { addWords: changed, moveWords: changed, removeWords: changed, list: none },
    folders: { list: none },
    tags: { list: none },
    vocabulary: { page: vi.fn(async () => ({ items: [], total: 0, limit: 0, offset: 0 })) },
  };
});

const { useVocabulary } = await import("../../src/stores/vocabulary");
const { useNotices } = await import("../../src/stores/notices");
const { useSettings } = await import("../../src/stores/settings");

const named = { id: "g1", name: "Imtihon soʻzlari" } as never;

describe("the notice after a change to a group's words", () => {
  afterEach(() => useNotices.setState({ notices: [] }));

  it.each([
    { action: "add" as const, groups: [named], uz: "2 ta soʻz “Imtihon soʻzlari” guruhiga qoʻshildi", en: "Added 2 words to “Imtihon soʻzlari”" },
    { action: "add" as const, groups: [], uz: "2 ta soʻz guruhga qoʻshildi", en: "Added 2 words to the group" },
    { action: "move" as const, groups: [named], uz: "2 ta soʻz “Imtihon soʻzlari” guruhiga koʻchirildi", en: "Moved 2 words to “Imtihon soʻzlari”" },
    { action: "move" as const, groups: [], uz: "2 ta soʻz guruhga koʻchirildi", en: "Moved 2 words to the group" },
    { action: "remove" as const, groups: [named], uz: "2 ta soʻz “Imtihon soʻzlari” guruhidan chiqarildi", en: "Took 2 words out of “Imtihon soʻzlari”" },
    { action: "remove" as const, groups: [], uz: "2 ta soʻz guruhdan chiqarildi", en: "Took 2 words out of the group" },
  ])("$action with the group's name known: $groups.length", async ({ action, groups, uz, en }) => {
    for (const [language, expected] of [["uz", uz], ["en", en]] as const) {
      useSettings.setState({ settings: { uiLanguage: language } as never });
      useVocabulary.setState({ groups });
      const store = useVocabulary.getState();
      if (action === "add") await store.addToGroup("g1", ["a", "b"]);
      if (action === "move") await store.moveToGroup("g0", "g1", ["a", "b"]);
      if (action === "remove") await store.removeFromGroup("g1", ["a", "b"]);
      expect(useNotices.getState().notices.at(-1)?.message).toBe(expected);
    }
  });
});
