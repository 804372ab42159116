// @vitest-environment happy-dom
// The notes list says "No notes here yet" only when there are none; a search or a filter that
// matches nothing says so instead.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { NoteListQuery, Settings } from "../../src/ipc/types";

let notes: { id: string; title: string; isFavorite: boolean; isListening: boolean }[] = [];

function listing({ query, favoritesOnly, listeningOnly }: NoteListQuery) {
  return notes
    .filter((n) => (!query || n.title.toLowerCase().includes(query.toLowerCase())) && (!favoritesOnly || n.isFavorite) && (!listeningOnly || n.isListening))
    .map((n) => ({ ...n, excerpt: "", wordCount: 3, createdAt: 0, updatedAt: Date.now() }));
}

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => (name === "notes_list" ? listing(args!.query as NoteListQuery) : null),
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useSettings } = await import("../../src/stores/settings");
const { useNotes } = await import("../../src/stores/notes");
const { NoteList } = await import("../../src/screens/notes/NoteList");

let root: Root;
let page: HTMLElement;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const shown = () => ({
  titles: [...page.querySelectorAll(".note-card__title")].map((title) => title.textContent),
  empty: page.querySelector(".note-list__empty")?.textContent ?? null,
});

async function typeSearch(text: string) {
  await act(async () => {
    const field = page.querySelector<HTMLInputElement>(".note-list .field-with-icon input")!;
    field.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await wait(300);
  });
}

async function pressChip(label: string) {
  await act(async () => {
    [...page.querySelectorAll<HTMLButtonElement>(".note-list__filters .chip")].find((chip) => chip.textContent?.trim() === label)!.click();
    await wait(20);
  });
}

async function open(language: "en" | "uz") {
  useSettings.setState({ settings: { uiLanguage: language } as Settings });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => {
    root.render(<NoteList />);
    await wait(20);
  });
}

beforeEach(() => {
  useNotes.setState({ summaries: [], query: "", favoritesOnly: false, listeningOnly: false, current: null });
  notes = [
    { id: "n-1", title: "Phrasal verbs", isFavorite: false, isListening: false },
    { id: "n-2", title: "Podcast: weather", isFavorite: false, isListening: true },
  ];
});
afterEach(async () => {
  await act(async () => root.unmount());
  page.remove();
});

const NO_MATCH = { en: "No notes match your search or filters.", uz: "Qidiruv yoki filtrlarga mos yozuv topilmadi." };
const NONE_YET = { en: "No notes here yet.", uz: "Bu yerda hali yozuv yoʻq." };

describe("the notes list with nothing to show", () => {
  it.each(["en", "uz"] as const)("in %s, a search that matches nothing says so, and the notes come back when it is cleared", async (language) => {
    await open(language);
    await typeSearch("idioms");
    expect(shown()).toEqual({ titles: [], empty: NO_MATCH[language] });
    await typeSearch("");
    expect(shown()).toEqual({ titles: ["Phrasal verbs", "Podcast: weather"], empty: null });
  });

  it.each([
    { language: "en" as const, chip: "Favourites" },
    { language: "uz" as const, chip: "Sevimlilar" },
  ])("in $language, the $chip filter with no favourite says that nothing matches", async ({ language, chip }) => {
    await open(language);
    await pressChip(chip);
    expect(shown()).toEqual({ titles: [], empty: NO_MATCH[language] });
  });

  it("a search and a filter that each match, but not together, say that nothing matches", async () => {
    await open("en");
    await typeSearch("podcast");
    expect(shown().titles).toEqual(["Podcast: weather"]);
    await pressChip("Favourites");
    expect(shown()).toEqual({ titles: [], empty: NO_MATCH.en });
  });

  it.each(["en", "uz"] as const)("in %s, with no notes at all, says there are none yet", async (language) => {
    notes = [];
    await open(language);
    expect(shown()).toEqual({ titles: [], empty: NONE_YET[language] });
  });
});
