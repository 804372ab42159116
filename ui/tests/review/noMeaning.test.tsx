// @vitest-environment happy-dom
// A word without a meaning is reviewed with cards only the AI answer review can check. When it is
// not set up, the learner is shown the way on: the card's "Add a meaning", not that the word can
// use the exercises on this computer (it has none until it gets a meaning). A session that knows
// it from the start says so at once; otherwise a Check fails and tells it.
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings, VocabularyItem } from "../../src/ipc/types";
import { answerCard, settle } from "./cardSteps";

const AI_OFF = "Service is temporarily unavailable: AI review is not configured. This word can still use local review exercises.";
let word: Partial<VocabularyItem> = {};
/** Whether the session says that the AI answer review is set up. */
let aiReview = true;
let submitted = 0;

window.__TESSAVOL__ = {
  invoke: async (name: string) => {
    if (name === "review_session") {
      const item = { id: "w-1", word: "wharf", translation: null, definition: null, senses: [], ...word };
      return {
        mode: "scheduled", scope: { kind: "allDue" }, scopeLabel: null, items: [item], dueTotal: 1, reviewedToday: 0, aiReview,
        cards: [{ item, exercise: {
          wordId: "w-1", exerciseType: "sentenceProduction", prompt: "Write a natural sentence using “wharf”.", choices: [],
          answerPlaceholder: "Write your sentence", hint: null, guided: false,
        } }],
      };
    }
    if (name === "review_submit") {
      submitted += 1;
      throw { code: "PROVIDER_UNAVAILABLE", message: AI_OFF, transient: true };
    }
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

const noticeText = () => page.querySelector(".notice__message")?.textContent;

/** Starts a review of the word and answers the notice's text, if any. */
async function startReview(language: "en" | "uz") {
  useSettings.setState({ settings: { uiLanguage: language } as Settings });
  useNav.setState({ screen: "review", reviewRequest: { mode: "scheduled" } });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(<><ReviewScreen /><Notices /></>));
  return noticeText();
}

/** Starts a review of the word, writes a sentence and presses Check; answers the notice's text. */
async function checkASentence(language: "en" | "uz") {
  await startReview(language);
  await answerCard(page, "Boats tie up at the wharf.");
  return noticeText();
}

afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
  useNotices.setState({ notices: [] });
  aiReview = true;
  submitted = 0;
});

describe("Check of a sentence when AI review is not set up", () => {
  it.each([
    {
      language: "en" as const,
      text: "AI review is not set up, and only it can check this card. Give the word a meaning with “Add a meaning” to practise it on this computer.",
      button: "Add a meaning",
    },
    {
      language: "uz" as const,
      text: "AI tekshiruvi sozlanmagan, bu kartani esa faqat u tekshira oladi. Soʻzni shu kompyuterda mashq qilish uchun “Maʼno qoʻshish” orqali unga maʼno qoʻshing.",
      button: "Maʼno qoʻshish",
    },
  ])("of a word without a meaning points to Add a meaning, in $language", async ({ language, text, button }) => {
    word = {};
    expect(await checkASentence(language)).toBe(text);
    expect(page.querySelector('[data-action="add-meaning"]')?.textContent?.trim()).toBe(button);
  });

  it.each([
    { language: "en" as const, text: "AI review is not set up. This word can still use the exercises on this computer." },
    { language: "uz" as const, text: "AI tekshiruvi sozlanmagan. Bu soʻz uchun kompyuterdagi mashqlardan foydalanish mumkin." },
  ])("of a word with a meaning says that its other exercises are at hand, in $language", async ({ language, text }) => {
    word = { translation: "iskala" };
    expect(await checkASentence(language)).toBe(text);
    expect(page.querySelector('[data-action="add-meaning"]')).toBeNull();
  });
});

describe("a sentence card of a word without a meaning, before anything is typed", () => {
  it.each([
    {
      language: "en" as const,
      text: "AI review is not set up, and only it can check this card. Give the word a meaning with “Add a meaning” to practise it on this computer.",
      buttons: ["Add a meaning", "Skip"],
    },
    {
      language: "uz" as const,
      text: "AI tekshiruvi sozlanmagan, bu kartani esa faqat u tekshira oladi. Soʻzni shu kompyuterda mashq qilish uchun “Maʼno qoʻshish” orqali unga maʼno qoʻshing.",
      buttons: ["Maʼno qoʻshish", "Oʻtkazib yuborish"],
    },
  ])("in a session without AI review says so at once, with Add a meaning focused, in $language", async ({ language, text, buttons }) => {
    word = {};
    aiReview = false;
    expect(await startReview(language)).toBe(text);
    const ways = ["add-meaning", "skip"].map((action) => page.querySelector<HTMLButtonElement>(`.review-card [data-action="${action}"]`));
    expect(ways.map((button) => button?.textContent?.trim())).toEqual(buttons);
    expect(document.activeElement).toBe(ways[0]);
    expect(submitted).toBe(0);
  });

  it("in a session without AI review is skipped at once, and its notice goes with it", async () => {
    word = {};
    aiReview = false;
    await startReview("en");
    await settle(() => page.querySelector<HTMLButtonElement>('.review-card [data-action="skip"]')!.click());
    expect(page.querySelector(".review__skipped")?.textContent).toBe("1 Skipped");
    expect(noticeText()).toBeUndefined();
    expect(submitted).toBe(0);
  });

  it("in a session with AI review waits for an answer, with the focus in the answer field", async () => {
    word = {};
    expect(await startReview("en")).toBeUndefined();
    expect(page.querySelector('.review-card [data-action="add-meaning"]')).toBeNull();
    expect(page.querySelector('.review-card [data-action="skip"]')).toBeNull();
    expect(document.activeElement).toBe(page.querySelector(".review-card__field"));
  });
});
