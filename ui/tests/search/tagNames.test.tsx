// @vitest-environment happy-dom
// The search finds a built-in tag by the name the learner sees ("Muhim" in Uzbek) as well as by its
// stored English name ("Important"), which is all the native search knows. The shown name is
// compared as the native side compares the stored one: case aside, any apostrophe mark as any other.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings } from "../../src/ipc/types";
import { searchGlobal, TAGS } from "./searchStandIn";

const WORDS = [{ id: "v-1", word: "important", translation: "muhim" }];

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "search_global") return searchGlobal(args!.query as string, WORDS);
    if (name === "tags_list") return TAGS;
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useSettings } = await import("../../src/stores/settings");
const { default: SearchPalette } = await import("../../src/screens/search/SearchPalette");

let root: Root;
let page: HTMLElement;

/** Opens the search, types the query and waits for the answer; answers the hits' titles. */
async function search(language: "en" | "uz", query: string) {
  useSettings.setState({ settings: { uiLanguage: language } as Settings });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<SearchPalette />));
  await act(async () => {
    const field = page.querySelector<HTMLInputElement>(".search__field input")!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, query);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await new Promise((resolve) => setTimeout(resolve, 200));
  });
  const titles = (section: string) =>
    [...page.querySelectorAll(".search__results section")]
      .filter((s) => s.querySelector("h3")?.textContent === section)
      .flatMap((s) => [...s.querySelectorAll(".search-hit__title")].map((title) => title.textContent));
  const [words, tags] = language === "uz" ? ["Soʻzlar", "Teglar"] : ["Words", "Tags"];
  return { words: titles(words), tags: titles(tags), nothing: page.querySelector(".search__empty")?.textContent ?? null };
}

afterEach(async () => {
  await act(async () => root.unmount());
  page.remove();
});

describe("the search's tags", () => {
  it.each([
    { language: "uz" as const, query: "muhim", words: ["important — muhim"], tags: ["muhim iboralar", "Muhim"] },
    { language: "uz" as const, query: "MUHIM", words: ["important — muhim"], tags: ["muhim iboralar", "Muhim"] },
    { language: "uz" as const, query: "important", words: ["important — muhim"], tags: ["Muhim"] },
    { language: "uz" as const, query: "o'rganilgan", words: [], tags: ["Oʻrganilgan"] },
    { language: "en" as const, query: "Important", words: ["important — muhim"], tags: ["Important"] },
    { language: "en" as const, query: "muhim", words: ["important — muhim"], tags: ["muhim iboralar"] },
  ])("in $language, $query finds the tags $tags", async ({ language, query, words, tags }) => {
    expect(await search(language, query)).toEqual({ words, tags, nothing: null });
  });

  it("leave nothing found when no name matches", async () => {
    expect(await search("uz", "qiyinroq")).toEqual({ words: [], tags: [], nothing: "“qiyinroq” boʻyicha hech narsa topilmadi." });
  });
});
