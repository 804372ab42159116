// @vitest-environment happy-dom
// Choosing a tag in the search opens the notebook on that tag's words alone, whatever the notebook
// showed before: its group, search and other filters give way, as when the tag is chosen beside
// the list of all words.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Settings, VocabularyFilter } from "../../src/ipc/types";
import { searchGlobal, TAGS } from "./searchStandIn";

const word = (id: string, text: string, tagIds: string[], groupIds: string[] = []) => ({
  id, word: text, translation: "", senses: [], status: "learning", isFavorite: false, groupIds,
  tags: TAGS.filter((t) => tagIds.includes(t.id)),
});
const WORDS = [
  word("v-1", "important", ["tag-sys-important"], ["g-1"]),
  word("v-2", "look forward to", ["t-phrases", "tag-sys-important"]),
  word("v-3", "by heart", ["t-phrases"]),
  word("v-4", "run", [], ["g-1"]),
];
/** Every listing filter the notebook sent, the newest last. */
const listings: VocabularyFilter[] = [];

function listing(filter: VocabularyFilter) {
  listings.push(filter);
  const items = WORDS.filter((w) =>
    (!filter.tagIds || filter.tagIds.every((id) => w.tags.some((t) => t.id === id))) &&
    (!filter.groupId || w.groupIds.includes(filter.groupId)) &&
    (!filter.query || w.word.includes(filter.query)));
  return { items, total: items.length };
}

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "search_global") return searchGlobal(args!.query as string, WORDS);
    if (name === "tags_list") return TAGS;
    if (name === "groups_list") return [{ id: "g-1", name: "Unit 1", folderId: null, stats: { wordCount: 2, dueCount: 0, weakCount: 0, strongCount: 0 } }];
    if (name === "vocabulary_page") return listing(args!.filter as VocabularyFilter);
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useSettings } = await import("../../src/stores/settings");
const { useNav } = await import("../../src/stores/nav");
const { useVocabulary } = await import("../../src/stores/vocabulary");
const { DEFAULT_FILTER } = await import("../../src/screens/vocabulary/filter");
const { default: SearchPalette } = await import("../../src/screens/search/SearchPalette");
const { default: VocabularyScreen } = await import("../../src/screens/vocabulary/VocabularyScreen");

/** The frame's part that matters here: the current screen, and the search over it when open. */
function Window() {
  const screen = useNav((s) => s.screen);
  const searchOpen = useNav((s) => s.searchOpen);
  return (
    <>
      {screen === "vocabulary" && <VocabularyScreen />}
      {searchOpen && <SearchPalette />}
    </>
  );
}

let root: Root;
let page: HTMLElement;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const searchField = () => page.querySelector<HTMLInputElement>(".search__field input")!;
const key = (target: Element, name: string) => target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));

/** Opens the search from the screen the learner is on and types the query. */
async function search(query: string) {
  await act(async () => useNav.getState().setSearchOpen(true));
  await act(async () => {
    const field = searchField();
    field.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, query);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await wait(200);
  });
}

/** The notebook as the learner reads it: its heading, its count, the chips of its filters and the
 *  search field, and what it asked the native side for last. */
function notebook() {
  const last = listings.at(-1)!;
  return {
    heading: page.querySelector(".word-list h1")?.textContent,
    count: page.querySelector(".word-list__count")?.textContent,
    chips: [...page.querySelectorAll(".word-list__filters .chip--on, .word-list__active .chip")].map((chip) => chip.textContent?.trim()),
    search: page.querySelector<HTMLInputElement>(".word-list__search input")?.value,
    asked: { ...last, limit: undefined, offset: undefined },
  };
}

beforeEach(async () => {
  listings.length = 0;
  useNav.setState({ screen: "dashboard", searchOpen: false, focusWordId: null });
  // The notebook was last left narrowed: one group, a search, the due words of one status.
  useVocabulary.setState({
    filter: { ...DEFAULT_FILTER, scope: { kind: "group", id: "g-1" }, query: "run", dueOnly: true, status: "learning", sort: "alphabetical" },
    generation: 3, selection: new Set(["v-4"]), editing: null, dirty: false,
  });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<Window />));
});
afterEach(async () => {
  await act(async () => root.unmount());
  page.remove();
});

describe("a tag chosen in the search", () => {
  it.each([
    {
      how: "a built-in tag found by its Uzbek name, chosen with the arrows and Enter", language: "uz" as const, query: "muhim",
      choose: async () => {
        // The words come first; the learner goes down to the tag.
        const hits = [...page.querySelectorAll(".search-hit")].map((hit) => hit.textContent);
        const at = hits.findIndex((text) => text?.startsWith("Muhim"));
        for (let i = 0; i < at; i++) await act(async () => key(searchField(), "ArrowDown"));
        await act(async () => key(searchField(), "Enter"));
      },
      tagId: "tag-sys-important", chip: "Muhim", count: "2 ta soʻz", heading: "Barcha soʻzlar",
    },
    {
      how: "a learner's own tag, clicked", language: "en" as const, query: "iboralar",
      choose: async () => {
        const hit = [...page.querySelectorAll<HTMLButtonElement>(".search-hit")].find((h) => h.textContent?.startsWith("muhim iboralar"))!;
        await act(async () => hit.click());
      },
      tagId: "t-phrases", chip: "muhim iboralar", count: "2 words", heading: "All words",
    },
  ])("$how opens the notebook on that tag alone", async ({ language, query, choose, tagId, chip, count, heading }) => {
    useSettings.setState({ settings: { uiLanguage: language, rememberVocabularyGroup: false } as Settings });
    await search(query);
    await choose();
    await act(async () => wait(50));

    expect(useNav.getState()).toMatchObject({ screen: "vocabulary", searchOpen: false });
    expect(notebook()).toEqual({
      heading, count, chips: [chip], search: "",
      asked: { tagIds: [tagId], sort: "alphabetical", limit: undefined, offset: undefined },
    });
    expect(useVocabulary.getState().selection.size).toBe(0);
  });
});
