// @vitest-environment happy-dom
// When a word comes back, as the learner is told it: the review card after a scheduled answer, after
// a practice answer's grade and after "Start this word over", and the word editor's facts line. A word that still needs review
// (weak, answered wrongly lately, difficult) is in the next session whatever its due date says;
// only the program knows, and a scheduled session of the word alone answers it. The facts line
// says "due now" only once the due time has come, when the notebook's "Due now" lists the word; a
// word that needs review before it says so. Also what the feedback on a wrong answer says on the
// guided card, which is itself the later try.
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReviewSessionOptions, Settings, VocabularyItem } from "../../src/ipc/types";
import { answerCard, settle } from "./cardSteps";

const NOW = new Date(2027, 1, 2, 10, 0).getTime();
const IN_A_MONTH = new Date(2027, 2, 3, 10, 0).getTime();
/** When each grade of a practice answer brings the word back. */
const GRADED_DUE = { again: new Date(2027, 1, 3).getTime(), difficult: new Date(2027, 1, 5).getTime(), learned: IN_A_MONTH };

/** Whether the program counts the word as needing review now. */
let needsReview = true;
let dueAt: number | null = IN_A_MONTH;
/** Whether the session's card is the guided one. */
let guided = false;
const asked: ReviewSessionOptions[] = [];
const graded: unknown[] = [];

const harbour = (fields: Partial<VocabularyItem> = {}) => ({
  id: "w-1", word: "harbour", translation: "bandargoh", definition: null, partOfSpeech: null, example: null, contextSentence: null,
  personalNote: null, verbForms: null, senses: [], tags: [], groups: [], status: "learning", dueAt, reviewRepetitions: 0,
  createdAt: new Date(2027, 0, 10).getTime(), ...fields,
}) as VocabularyItem;

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "review_session") {
      const options = args!.options as ReviewSessionOptions;
      if (options.scope?.kind === "selected") {
        asked.push(options);
        return { mode: "scheduled", scope: options.scope, scopeLabel: null, items: [], cards: [], dueTotal: needsReview ? 1 : 0, reviewedToday: 0, aiReview: true };
      }
      const item = harbour({ dueAt: NOW - 60_000 });
      return {
        mode: options.mode, scope: { kind: "allDue" }, scopeLabel: null, items: [item], dueTotal: 1, reviewedToday: 0, aiReview: true,
        cards: [{ item, exercise: {
          wordId: "w-1", exerciseType: "activeRecall", prompt: "What does “harbour” mean?", choices: [],
          answerPlaceholder: "Type the meaning", hint: null, guided,
        } }],
      };
    }
    if (name === "review_submit") {
      return {
        attemptId: "a-1", item: harbour(), evaluation: "incorrect", correctAnswer: "harbour", nextDueAt: dueAt, intervalDays: 29,
        feedback: "Not yet. Compare your answer with the saved meaning and try the guided card later.", evidenceChanged: true, requeue: false, retryExercise: null,
      };
    }
    if (name === "review_reset") return harbour({ status: "new", dueAt: NOW });
    if (name === "review_grade") {
      graded.push(args);
      const nextDueAt = GRADED_DUE[args!.outcome as keyof typeof GRADED_DUE];
      return { item: harbour({ dueAt: nextDueAt }), nextDueAt, intervalDays: 1 };
    }
    if (name === "vocabulary_get") return harbour();
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useNav } = await import("../../src/stores/nav");
const { useSettings } = await import("../../src/stores/settings");
const { default: ReviewScreen } = await import("../../src/screens/review/ReviewScreen");
const { WordEditor } = await import("../../src/screens/vocabulary/WordEditor");

let root: Root;
let page: HTMLElement;

const button = (text: string) => [...page.querySelectorAll("button")].find((b) => b.textContent?.trim() === text)!;
/** The line under the graded answer that says when the word comes back. */
const nextReview = () => page.querySelector(".feedback p.muted")?.textContent ?? null;

async function render(element: React.ReactNode, language: "en" | "uz" = "en") {
  useSettings.setState({ settings: { uiLanguage: language } as Settings });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(element));
}

/** Starts a session of the mode, answers the card wrongly and answers the line then shown. */
async function answerWrongly(mode: "scheduled" | "practice", language: "en" | "uz" = "en") {
  useNav.setState({ screen: "review", reviewRequest: { mode } });
  await render(<ReviewScreen />, language);
  await answerCard(page, "port");
  return nextReview();
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
  asked.length = 0;
  graded.length = 0;
  dueAt = IN_A_MONTH;
  guided = false;
});
afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
  vi.useRealTimers();
});

const THIS_WORD = { mode: "scheduled", scope: { kind: "selected", wordIds: ["w-1"] }, limit: 5 };

describe("the review card after a scheduled answer", () => {
  it.each([
    { needs: true, language: "en" as const, line: "This word comes back in the next session." },
    { needs: true, language: "uz" as const, line: "Bu soʻz keyingi mashgʻulotda yana chiqadi." },
    { needs: false, language: "en" as const, line: "Next review 3 Mar" },
    { needs: false, language: "uz" as const, line: "Keyingi takrorlash: 3-\u2060mart" },
  ])("says $line when the program counts the word as needing review: $needs", async ({ needs, language, line }) => {
    needsReview = needs;
    expect(await answerWrongly("scheduled", language)).toBe(line);
    expect(asked).toEqual([THIS_WORD]);
  });

  it("says nothing of the next review in practice, and does not ask", async () => {
    needsReview = true;
    await answerWrongly("practice");
    expect(page.querySelector(".feedback")).not.toBeNull();
    expect(nextReview()).toBeNull();
    expect(asked).toEqual([]);
  });
});

describe("the review card after a practice answer's grade", () => {
  it.each([
    { grade: "Again", outcome: "again", needs: true, line: "This word comes back in the next session." },
    { grade: "Again", outcome: "again", needs: false, line: "Next review 3 Feb" },
    { grade: "Hard", outcome: "difficult", needs: true, line: "This word comes back in the next session." },
    { grade: "Hard", outcome: "difficult", needs: false, line: "Next review 5 Feb" },
    { grade: "I knew it", outcome: "learned", needs: true, line: "This word comes back in the next session." },
    { grade: "I knew it", outcome: "learned", needs: false, line: "Next review 3 Mar" },
  ])("after $grade says $line when the program counts the word as needing review: $needs", async ({ grade, outcome, needs, line }) => {
    needsReview = needs;
    expect(await answerWrongly("practice")).toBeNull();
    await settle(() => button(grade).click());
    expect(graded).toEqual([{ id: "w-1", outcome }]);
    expect(nextReview()).toBe(line);
    expect(asked).toEqual([THIS_WORD]);
  });
});

describe("the review card after Start this word over", () => {
  it("no longer shows the old date: the word is new and comes back in the next session", async () => {
    needsReview = false;
    expect(await answerWrongly("scheduled")).toBe("Next review 3 Mar");
    needsReview = true;
    await settle(() => page.querySelector<HTMLButtonElement>('.feedback [data-action="reset"]')!.click());
    await settle(() => button("Start this word over").click());
    expect(nextReview()).toBe("This word comes back in the next session.");
    expect(asked).toEqual([THIS_WORD, THIS_WORD]);
  });
});

describe("the word editor's facts line", () => {
  const facts = () => page.querySelector(".word-editor__facts")?.textContent;

  it.each([
    { why: "a word due later that needs review now", due: IN_A_MONTH, needs: true, shown: "Added 10 Jan 2027 · needs review", asks: 1 },
    { why: "a word due later that does not", due: IN_A_MONTH, needs: false, shown: "Added 10 Jan 2027 · due 3 Mar 2027", asks: 1 },
    { why: "a word whose due time has come", due: NOW - 60_000, needs: false, shown: "Added 10 Jan 2027 · due now", asks: 0 },
    { why: "a word with no due time that needs review", due: null, needs: true, shown: "Added 10 Jan 2027 · needs review", asks: 1 },
  ])("of $why says $shown", async ({ due, needs, shown, asks }) => {
    dueAt = due;
    needsReview = needs;
    await render(<WordEditor editing={{ kind: "word", id: "w-1" }} />);
    expect(facts()).toBe(shown);
    expect(asked).toEqual(Array(asks).fill(THIS_WORD));
  });

  it.each([
    { why: "a word whose due time has come", due: NOW - 60_000, needs: false, shown: "Qoʻshilgan: 2027-\u2060yil 10-\u2060yanvar · vaqti keldi" },
    { why: "a word due later that needs review now", due: IN_A_MONTH, needs: true, shown: "Qoʻshilgan: 2027-\u2060yil 10-\u2060yanvar · takrorlash kerak" },
    { why: "a word due later that does not", due: IN_A_MONTH, needs: false, shown: "Qoʻshilgan: 2027-\u2060yil 10-\u2060yanvar · takrorlash: 2027-\u2060yil 3-\u2060mart" },
  ])("of $why says it in Uzbek", async ({ due, needs, shown }) => {
    dueAt = due;
    needsReview = needs;
    await render(<WordEditor editing={{ kind: "word", id: "w-1" }} />, "uz");
    expect(facts()).toBe(shown);
  });
});

describe("the feedback on a wrong answer", () => {
  it.each([
    { guided: true, language: "en" as const, text: "Not yet. Compare your answer with the saved meaning." },
    { guided: true, language: "uz" as const, text: "Hali emas. Javobingizni saqlangan maʼno bilan solishtiring." },
    { guided: false, language: "en" as const, text: "Not yet. Compare your answer with the saved meaning and try the guided card later." },
  ])("on a card guided: $guided, in $language, says $text", async ({ guided: isGuided, language, text }) => {
    guided = isGuided;
    await answerWrongly("scheduled", language);
    expect(page.querySelector(".feedback__text")?.textContent).toBe(text);
  });
});
