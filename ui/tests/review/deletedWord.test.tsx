// @vitest-environment happy-dom
// A word deleted from the review's own editor ("Add a meaning") leaves the session: the editor
// closes and the session goes on with the next card, or to its summary, recording nothing for it.
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings, VocabularyItem } from "../../src/ipc/types";
import { settle } from "./cardSteps";

const word = (id: string, text: string, translation: string | null) =>
  ({ id, word: text, translation, definition: null, senses: [], tags: [], groups: [], dueAt: null, createdAt: 0, reviewRepetitions: 0 }) as unknown as VocabularyItem;
const WHARF = word("w-1", "wharf", null);
const KETTLE = word("w-2", "kettle", "choynak");
/** The words of the session, in order; wharf has no meaning, and only AI review could check it. */
let words: VocabularyItem[] = [];
const submitted: string[] = [];
const deleted: string[] = [];

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "review_session") {
      return {
        mode: "scheduled", scope: { kind: "allDue" }, scopeLabel: null, items: words, dueTotal: words.length, reviewedToday: 0, aiReview: false,
        cards: words.map((item) => ({ item, exercise: {
          wordId: item.id, exerciseType: "sentenceProduction", prompt: `Write a natural sentence using “${item.word}”.`, choices: [],
          answerPlaceholder: "Write your sentence", hint: null, guided: false,
        } })),
      };
    }
    if (name === "vocabulary_get") return words.find((w) => w.id === args!.id);
    if (name === "vocabulary_delete") {
      deleted.push(args!.id as string);
      return null;
    }
    if (name === "review_submit") submitted.push((args!.input as { wordId: string }).wordId);
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useNav } = await import("../../src/stores/nav");
const { useSettings } = await import("../../src/stores/settings");
const { default: ReviewScreen } = await import("../../src/screens/review/ReviewScreen");

let root: Root;
let page: HTMLElement;

/** Starts the session, opens wharf's "Add a meaning" and deletes the word there. */
async function deleteWharfFromItsEditor() {
  useSettings.setState({ settings: { uiLanguage: "en" } as Settings });
  useNav.setState({ screen: "review", reviewRequest: { mode: "scheduled" } });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(<ReviewScreen />));
  await settle(() => page.querySelector<HTMLButtonElement>('[data-action="add-meaning"]')!.click());
  await settle(() => page.querySelector<HTMLButtonElement>('.word-editor [aria-label="Delete word"]')!.click());
  await settle(() => page.querySelector<HTMLButtonElement>(".word-editor__confirm .button--danger-solid")!.click());
  expect(deleted).toEqual(["w-1"]);
  expect(page.querySelector(".word-editor")).toBeNull();
}

afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
  submitted.length = 0;
  deleted.length = 0;
});

describe("a word deleted from Add a meaning", () => {
  it("is passed over: the next card is shown, and nothing is sent for the deleted word", async () => {
    words = [WHARF, KETTLE];
    await deleteWharfFromItsEditor();
    expect(page.querySelector(".review-card__prompt")?.textContent).toBe("Write a natural sentence using “kettle”.");
    expect(document.activeElement).toBe(page.querySelector(".review-card__field"));
    expect(submitted).toEqual([]);
  });

  it("on the last card ends the session with its summary", async () => {
    words = [WHARF];
    await deleteWharfFromItsEditor();
    expect(page.querySelector(".review-card")).toBeNull();
    expect(page.querySelector(".review__summary h2")?.textContent).toBe("Session finished");
    expect(submitted).toEqual([]);
  });
});
