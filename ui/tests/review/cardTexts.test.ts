import { describe, expect, it } from "vitest";
import type { ExerciseType, ReviewExercise, VocabularyItem } from "../../src/ipc/types";
import {
  correctAnswerText, feedbackText, hintText, meaningText, needsAiReview, placeholderText, promptText,
} from "../../src/screens/review/cardTexts";

const card = (exerciseType: ExerciseType, prompt: string, answerPlaceholder: string | null = null): ReviewExercise => ({
  wordId: "w1", exerciseType, prompt, choices: [], answerPlaceholder, hint: null, guided: false,
});
const word = (fields: Partial<VocabularyItem>) => ({ word: "buy", translation: null, definition: null, ...fields }) as VocabularyItem;

// The prompts exactly as the native exercise builder writes them for the word "bought".
const prompts: { type: ExerciseType; native: string; uz: string }[] = [
  { type: "recognition", native: "Choose the meaning of “bought”.", uz: "“bought” soʻzining maʼnosini tanlang." },
  { type: "activeRecall", native: "What does “bought” mean?", uz: "“bought” soʻzi nimani anglatadi?" },
  { type: "fillBlank", native: "Complete the sentence: She _____ a “new” kettle.", uz: "Gapni toʻldiring: She _____ a “new” kettle." },
  {
    type: "translation", native: "Express this meaning in English using “bought”: sotib oldi",
    uz: "“bought” soʻzini ishlatib, bu maʼnoni ingliz tilida ifodalang: sotib oldi",
  },
  { type: "sentenceProduction", native: "Write a natural sentence using “bought”.", uz: "“bought” soʻzi bilan tabiiy gap yozing." },
  {
    type: "contextualUsage", native: "Use “bought” in a new sentence related to this context: We bought bread: it was warm.",
    uz: "“bought” soʻzini shu vaziyatga oid yangi gapda ishlating: We bought bread: it was warm.",
  },
  {
    type: "conversationUsage", native: "Reply naturally in 1–2 sentences and use “bought”: What is your opinion about this topic?",
    uz: "1–2 gap bilan tabiiy javob bering va unda “bought” soʻzini ishlating: bu mavzu haqida qanday fikrdasiz?",
  },
];

describe("a card's prompt", () => {
  it.each(prompts)("$type reads the same in English and in the page's own Uzbek", ({ type, native, uz }) => {
    expect(promptText("en", card(type, native), "bought")).toBe(native);
    expect(promptText("uz", card(type, native), "bought")).toBe(uz);
  });

  it.each([
    { why: "a prompt about another word", type: "activeRecall" as const, prompt: "What does “sold” mean?" },
    { why: "a prompt of another exercise type", type: "recognition" as const, prompt: "What does “bought” mean?" },
    { why: "a sentence the page does not know", type: "sentenceProduction" as const, prompt: "Tell a story with “bought”." },
  ])("is shown as it came for $why", ({ type, prompt }) => {
    expect(promptText("uz", card(type, prompt), "bought")).toBe(prompt);
  });

  it("keeps a word with blanks and marks of its own", () => {
    const prompt = "What does “ (a) lot ” mean?";
    expect(promptText("uz", card("activeRecall", prompt), " (a) lot ")).toBe("“ (a) lot ” soʻzi nimani anglatadi?");
  });
});

describe("the answer field, the hint and the feedback", () => {
  it.each([
    { type: "activeRecall" as const, native: "Type the meaning", uz: "Maʼnosini yozing" },
    { type: "fillBlank" as const, native: "Type the missing word", uz: "Tushib qolgan soʻzni yozing" },
    { type: "translation" as const, native: "Write an English answer", uz: "Ingliz tilida javob yozing" },
    { type: "sentenceProduction" as const, native: "Write your sentence", uz: "Gapingizni yozing" },
    { type: "contextualUsage" as const, native: "Write a new contextual sentence", uz: "Shu vaziyatga oid yangi gap yozing" },
    { type: "conversationUsage" as const, native: "Write your reply", uz: "Javobingizni yozing" },
    { type: "recognition" as const, native: null, uz: "" },
  ])("the $type placeholder", ({ type, native, uz }) => {
    expect(placeholderText("en", card(type, "", native))).toBe(native ?? "");
    expect(placeholderText("uz", card(type, "", native))).toBe(uz);
  });

  it("the hint names the first letter and the number of letters", () => {
    const native = "It starts with “i” and has 8 letters.";
    expect(hintText("en", native)).toBe(native);
    expect(hintText("uz", native)).toBe("“i” harfi bilan boshlanadi, 8 ta harfdan iborat.");
  });

  const NOT_YET = "Not yet. Compare your answer with the saved meaning and try the guided card later.";
  it.each([
    { type: "recognition" as const, native: "Correct. You recalled the target successfully.", en: "Correct. You recalled the target successfully.", uz: "Toʻgʻri. Siz uni muvaffaqiyatli esladingiz." },
    { type: "fillBlank" as const, native: "Correct with a hint. Try recalling it without help next time.", en: "Correct with a hint. Try recalling it without help next time.", uz: "Yordam bilan toʻgʻri. Keyingi safar yordamsiz eslab koʻring." },
    {
      type: "activeRecall" as const,
      native: NOT_YET,
      en: NOT_YET,
      uz: "Hali emas. Javobingizni saqlangan maʼno bilan solishtiring va keyinroq yordamli kartani bajaring.",
    },
    {
      type: "fillBlank" as const,
      native: NOT_YET,
      en: "Not yet. Compare your answer with the right one and try the guided card later.",
      uz: "Hali emas. Javobingizni toʻgʻri javob bilan solishtiring va keyinroq yordamli kartani bajaring.",
    },
    {
      type: "recognition" as const,
      native: NOT_YET,
      en: "Not yet. Compare your answer with the right one and try the guided card later.",
      uz: "Hali emas. Javobingizni toʻgʻri javob bilan solishtiring va keyinroq yordamli kartani bajaring.",
    },
  ])("the local grade's feedback \"$native\" on a $type card", ({ type, native, en, uz }) => {
    expect(feedbackText("en", native, type)).toEqual({ text: en, known: true });
    expect(feedbackText("uz", native, type)).toEqual({ text: uz, known: true });
  });

  // The guided card is the later try the native sentence sends the learner to.
  it.each([
    { type: "activeRecall" as const, guided: true, en: "Not yet. Compare your answer with the saved meaning.", uz: "Hali emas. Javobingizni saqlangan maʼno bilan solishtiring." },
    { type: "fillBlank" as const, guided: true, en: "Not yet. Compare your answer with the right one.", uz: "Hali emas. Javobingizni toʻgʻri javob bilan solishtiring." },
    { type: "recognition" as const, guided: true, en: "Not yet. Compare your answer with the right one.", uz: "Hali emas. Javobingizni toʻgʻri javob bilan solishtiring." },
    {
      type: "activeRecall" as const, guided: false,
      en: NOT_YET, uz: "Hali emas. Javobingizni saqlangan maʼno bilan solishtiring va keyinroq yordamli kartani bajaring.",
    },
    {
      type: "fillBlank" as const, guided: false,
      en: "Not yet. Compare your answer with the right one and try the guided card later.",
      uz: "Hali emas. Javobingizni toʻgʻri javob bilan solishtiring va keyinroq yordamli kartani bajaring.",
    },
  ])("the wrong answer's feedback on a $type card, guided: $guided", ({ type, guided, en, uz }) => {
    expect(feedbackText("en", NOT_YET, type, guided)).toEqual({ text: en, known: true });
    expect(feedbackText("uz", NOT_YET, type, guided)).toEqual({ text: uz, known: true });
  });

  it("the other local grades read the same on a guided card", () => {
    const hinted = "Correct with a hint. Try recalling it without help next time.";
    expect(feedbackText("en", hinted, "activeRecall", true)).toEqual({ text: hinted, known: true });
    expect(feedbackText("uz", "Correct. You recalled the target successfully.", "activeRecall", true))
      .toEqual({ text: "Toʻgʻri. Siz uni muvaffaqiyatli esladingiz.", known: true });
  });

  it("an AI review's comment is kept as it came", () => {
    const comment = "Natural, but “buyed” is not a word: the past of buy is bought.";
    expect(feedbackText("uz", comment, "sentenceProduction")).toEqual({ text: comment, known: false });
  });
});

describe("the answer shown after a wrong answer", () => {
  it.each([
    { why: "activeRecall shows the saved translation, not the word", type: "activeRecall" as const,
      item: { translation: " sotib oldi ", definition: "got by paying" }, correct: "bought", en: "Saved meaning: sotib oldi" },
    { why: "activeRecall falls back to the definition", type: "activeRecall" as const,
      item: { definition: "got by paying" }, correct: "bought", en: "Saved meaning: got by paying" },
    { why: "activeRecall of a word without meaning shows the AI review's answer", type: "activeRecall" as const,
      item: {}, correct: "to get by paying", en: "Answer: to get by paying" },
    { why: "a blank translation does not fall back to the definition", type: "activeRecall" as const,
      item: { translation: "  ", definition: "got by paying" }, correct: "to get by paying", en: "Answer: to get by paying" },
    { why: "recognition shows the meaning it came with", type: "recognition" as const,
      item: { translation: "sotib oldi" }, correct: "sotib oldi", en: "Answer: sotib oldi" },
    { why: "fillBlank shows the missing word", type: "fillBlank" as const,
      item: { translation: "sotib oldi" }, correct: "bought", en: "Answer: bought" },
    { why: "an AI-graded card shows its correction", type: "sentenceProduction" as const,
      item: { translation: "sotib oldi" }, correct: "I bought a kettle.", en: "Answer: I bought a kettle." },
  ])("$why", ({ type, item, correct, en }) => {
    expect(correctAnswerText("en", type, { item: word(item), correctAnswer: correct })).toBe(en);
  });

  it("says it in Uzbek", () => {
    expect(correctAnswerText("uz", "activeRecall", { item: word({ translation: "sotib oldi" }), correctAnswer: "bought" })).toBe("Saqlangan maʼno: sotib oldi");
  });

  it("is nothing after a right answer", () => {
    expect(correctAnswerText("en", "activeRecall", { item: word({ translation: "sotib oldi" }), correctAnswer: null })).toBeNull();
  });

  it.each([
    { translation: "kitob", definition: "pages", expected: "kitob" },
    { translation: null, definition: " pages ", expected: "pages" },
    { translation: "", definition: "pages", expected: null },
    { translation: null, definition: null, expected: null },
  ])("the meaning of $translation / $definition is $expected", ({ expected, ...fields }) => {
    expect(meaningText(fields)).toBe(expected);
  });
});

describe("the cards only the AI answer review can check", () => {
  const meaning = { translation: "sotib oldi" };
  it.each([
    { type: "recognition" as const, item: meaning, ai: false },
    { type: "fillBlank" as const, item: {}, ai: false },
    { type: "activeRecall" as const, item: meaning, ai: false },
    { type: "activeRecall" as const, item: { definition: " got by paying " }, ai: false },
    { type: "activeRecall" as const, item: {}, ai: true },
    { type: "activeRecall" as const, item: { translation: " ", definition: "got by paying" }, ai: true },
    { type: "translation" as const, item: meaning, ai: true },
    { type: "sentenceProduction" as const, item: {}, ai: true },
    { type: "contextualUsage" as const, item: meaning, ai: true },
    { type: "conversationUsage" as const, item: meaning, ai: true },
  ])("$type of $item: $ai", ({ type, item, ai }) => {
    expect(needsAiReview(type, word(item))).toBe(ai);
  });
});
