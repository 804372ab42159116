// @vitest-environment happy-dom
// A word deleted from the review's own editor ("Add a meaning") leaves the session: the editor
// closes and the session goes on with the next card, or to its summary, recording nothing for it.
// The summary counts its card as skipped, and "Start another session" asks for the same words
// without it. A failure to start a session is told until a session does start.
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { ReviewScope, ReviewSessionOptions, Settings, VocabularyItem } from "../../src/ipc/types";
import { settle } from "./cardSteps";

const word = (id: string, text: string, translation: string | null) =>
  ({ id, word: text, translation, definition: null, senses: [], tags: [], groups: [], dueAt: null, createdAt: 0, reviewRepetitions: 0 }) as unknown as VocabularyItem;
const WHARF = word("w-1", "wharf", null);
const KETTLE = word("w-2", "kettle", "choynak");
const BUOY = word("w-3", "buoy", null);
const NOT_FOUND = { code: "NOT_FOUND", message: "That word could not be found", transient: false };
const LOCKED = { code: "DATABASE", message: "Could not read or write local data: database is locked", transient: true };
/** The notebook's words, in order; a session of all words has them all but the deleted ones. Only
 *  AI review could check their cards, and wharf and buoy have no meaning. */
let words: VocabularyItem[] = [];
const submitted: string[] = [];
const deleted: string[] = [];
/** The scope of every session the review asked to start. */
const started: ReviewScope[] = [];
/** Whether the next start fails. */
let startFails = false;

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "review_session") {
      const { mode, scope = { kind: "allDue" }, dayStart } = args!.options as ReviewSessionOptions;
      // A start names the day it starts on; the editor's question whether its word needs review does not.
      if (dayStart !== undefined) {
        started.push(scope);
        if (startFails) {
          startFails = false;
          throw LOCKED;
        }
      }
      const ids = scope.kind === "selected" ? scope.wordIds : words.map((w) => w.id).filter((id) => !deleted.includes(id));
      if (ids.some((id) => deleted.includes(id))) throw NOT_FOUND;
      const items = ids.map((id) => words.find((w) => w.id === id)!);
      return {
        mode, scope, scopeLabel: null, items, dueTotal: items.length, reviewedToday: 0, aiReview: false,
        cards: items.map((item) => ({ item, exercise: {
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
const { useNotices } = await import("../../src/stores/notices");
const { useSettings } = await import("../../src/stores/settings");
const { Notices } = await import("../../src/components/Notices");
const { default: ReviewScreen } = await import("../../src/screens/review/ReviewScreen");

let root: Root;
let page: HTMLElement;

const click = (css: string) => settle(() => page.querySelector<HTMLButtonElement>(css)!.click());
const button = (text: string) => [...page.querySelectorAll("button")].find((b) => b.textContent?.trim() === text)!;
const failures = () => [...page.querySelectorAll(".notice--failure .notice__message")].map((notice) => notice.textContent);
/** What the review screen shows: the card's task, the session set-up or the summary's heading. */
const shown = () =>
  page.querySelector(".review-card__prompt")?.textContent
  ?? (page.querySelector(".review__setup") ? "the session set-up" : page.querySelector(".review__summary h2")?.textContent);

/** Opens the review screen asked to start a session, as the notebook or the dashboard asks it. */
async function openReview(request: ReviewSessionOptions) {
  useSettings.setState({ settings: { uiLanguage: "en" } as Settings });
  useNav.setState({ screen: "review", reviewRequest: request });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(<><ReviewScreen /><Notices /></>));
}

/** Opens the card's "Add a meaning" and deletes the word there. */
async function deleteTheCardsWord() {
  await click('[data-action="add-meaning"]');
  await click('.word-editor [aria-label="Delete word"]');
  await click(".word-editor__confirm .button--danger-solid");
  expect(page.querySelector(".word-editor")).toBeNull();
}

/** Starts the session, opens wharf's "Add a meaning" and deletes the word there. */
async function deleteWharfFromItsEditor() {
  await openReview({ mode: "scheduled" });
  await deleteTheCardsWord();
  expect(deleted).toEqual(["w-1"]);
}

afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
  useNotices.setState({ notices: [] });
  submitted.length = 0;
  deleted.length = 0;
  started.length = 0;
  startFails = false;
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

const selected = (...wordIds: string[]): ReviewScope => ({ kind: "selected", wordIds });

describe("the summary of a session a word was deleted from, and its Start another session", () => {
  it.each([
    {
      case: "selected words, the first deleted", words: [WHARF, KETTLE, BUOY], request: { mode: "practice" as const, scope: selected("w-1", "w-2") },
      steps: ["delete", "skip"], skipped: "2 Skipped", sent: [selected("w-1", "w-2"), selected("w-2")], then: "Write a natural sentence using “kettle”.",
    },
    {
      case: "selected words, the last deleted", words: [WHARF, KETTLE, BUOY], request: { mode: "practice" as const, scope: selected("w-2", "w-1") },
      steps: ["skip", "delete"], skipped: "2 Skipped", sent: [selected("w-2", "w-1"), selected("w-2")], then: "Write a natural sentence using “kettle”.",
    },
    {
      case: "selected words, every one deleted", words: [WHARF, KETTLE, BUOY], request: { mode: "practice" as const, scope: selected("w-1", "w-3") },
      steps: ["delete", "delete"], skipped: "2 Skipped", sent: [selected("w-1", "w-3")], then: "the session set-up",
    },
    {
      case: "one selected word, deleted", words: [WHARF, KETTLE, BUOY], request: { mode: "practice" as const, scope: selected("w-1") },
      steps: ["delete"], skipped: "1 Skipped", sent: [selected("w-1")], then: "the session set-up",
    },
    {
      case: "all words, one deleted", words: [WHARF, KETTLE], request: { mode: "scheduled" as const },
      steps: ["delete", "skip"], skipped: "2 Skipped", sent: [{ kind: "allDue" }, { kind: "allDue" }], then: "Write a natural sentence using “kettle”.",
    },
  ])("of $case: $skipped, then $then", async ({ words: notebook, request, steps, skipped, sent, then }) => {
    words = notebook;
    await openReview(request);
    for (const step of steps) await (step === "delete" ? deleteTheCardsWord() : click('[data-action="skip"]'));
    expect(page.querySelector(".review__skipped")?.textContent).toBe(skipped);
    await settle(() => button("Start another session").click());
    expect(started).toEqual(sent);
    expect(shown()).toBe(then);
    expect(failures()).toEqual([]);
    expect(submitted).toEqual([]);
  });
});

describe("a failure to start a session", () => {
  it.each([
    {
      case: "from the set-up's Start, after the start asked for failed",
      fail: () => {
        startFails = true;
        return openReview({ mode: "scheduled" });
      },
      startAgain: () => click(".review__start"),
    },
    {
      case: "from Start another session pressed again",
      fail: async () => {
        await openReview({ mode: "scheduled" });
        await click('[data-action="skip"]');
        startFails = true;
        await settle(() => button("Start another session").click());
        expect(shown()).toBe("Session finished");
      },
      startAgain: () => settle(() => button("Start another session").click()),
    },
  ])("is told until a session starts $case", async ({ fail, startAgain }) => {
    words = [KETTLE];
    await fail();
    expect(failures()).toEqual(["Could not read or write local data: database is locked"]);
    await startAgain();
    expect(shown()).toBe("Write a natural sentence using “kettle”.");
    expect(failures()).toEqual([]);
  });
});
