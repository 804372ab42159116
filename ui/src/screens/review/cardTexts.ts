// What a review card and its feedback say in the interface language. The native side builds a
// card's prompt, answer placeholder and hint, and grades the local cards, in fixed English
// sentences; the page says those in its own words. A text it does not know, such as an AI
// review's comment or correction, is shown as it came.
import type { IpcError } from "../../ipc/failure";
import type { ExerciseType, ReviewExercise, ReviewSubmitResult, VocabularyItem } from "../../ipc/types";
import { translate, type Language, type MessageKey } from "../../i18n";
import { isAiReviewNotSetUp } from "../../i18n/failures";
import { sayKnown, type KnownText } from "../../lib/nativeTexts";

const PROMPTS: Record<ExerciseType, string> = {
  recognition: "Choose the meaning of “{word}”.",
  activeRecall: "What does “{word}” mean?",
  fillBlank: "Complete the sentence: {sentence}",
  translation: "Express this meaning in English using “{word}”: {meaning}",
  sentenceProduction: "Write a natural sentence using “{word}”.",
  contextualUsage: "Use “{word}” in a new sentence related to this context: {context}",
  conversationUsage: "Reply naturally in 1–2 sentences and use “{word}”: What is your opinion about this topic?",
};

const PLACEHOLDERS: KnownText[] = [
  ["Type the meaning", "review.placeholder.activeRecall"],
  ["Type the missing word", "review.placeholder.fillBlank"],
  ["Write an English answer", "review.placeholder.translation"],
  ["Write your sentence", "review.placeholder.sentenceProduction"],
  ["Write a new contextual sentence", "review.placeholder.contextualUsage"],
  ["Write your reply", "review.placeholder.conversationUsage"],
];

const HINT: KnownText[] = [["It starts with “{letter}” and has {count} letters.", "review.hintText"]];

const NOT_YET = "Not yet. Compare your answer with the saved meaning and try the guided card later.";

/** The local grades' sentences. The native "not yet" speaks of the saved meaning on every card;
 *  only an activeRecall card asks for the meaning, so the others compare with the right answer.
 *  It also sends the learner to the guided card later, which the guided card itself must not. */
const feedbackFor = (type: ExerciseType, guided: boolean): KnownText[] => [
  ["Correct. You recalled the target successfully.", "review.feedback.correct"],
  ["Correct with a hint. Try recalling it without help next time.", "review.feedback.hinted"],
  [NOT_YET, type === "activeRecall"
    ? guided ? "review.feedback.notYetGuided" : "review.feedback.notYet"
    : guided ? "review.feedback.notYetAnswerGuided" : "review.feedback.notYetAnswer"],
];

/** The meaning an activeRecall answer is graded against: the translation when the word has one
 *  (even a blank one), else the definition; none when that is empty. */
export function meaningText(item: Pick<VocabularyItem, "translation" | "definition">): string | null {
  const meaning = (item.translation ?? item.definition ?? "").trim();
  return meaning === "" ? null : meaning;
}

/** Whether only the AI answer review can check the card: every kind but recognition, the
 *  fill-in and the recall of a saved meaning. */
export function needsAiReview(type: ExerciseType, item: Pick<VocabularyItem, "translation" | "definition">): boolean {
  if (type === "recognition" || type === "fillBlank") return false;
  return type !== "activeRecall" || meaningText(item) === null;
}

/** The page's own text for a failed Check where the failure's would mislead: AI review that is not
 *  set up says that the word can still use the exercises on this computer, but a word without a
 *  meaning has none of them until the card's "Add a meaning" gives it one. Null for the failure's
 *  own text. */
export function checkFailureText(
  language: Language,
  failure: Pick<IpcError, "message">,
  item: Pick<VocabularyItem, "translation" | "definition">,
): string | null {
  return meaningText(item) === null && isAiReviewNotSetUp(failure) ? translate(language, "review.aiOffNoMeaning") : null;
}

/** The card's task. The word is the one the card was built for, so a prompt about another text is
 *  not taken for this card's. */
export function promptText(language: Language, exercise: ReviewExercise, word: string): string {
  const type = exercise.exerciseType;
  const known: KnownText[] = [[PROMPTS[type], `review.prompt.${type}` as MessageKey]];
  return sayKnown(language, known, exercise.prompt, PROMPTS[type].includes("{word}") ? { word } : {}) ?? exercise.prompt;
}

export function placeholderText(language: Language, exercise: ReviewExercise): string {
  const native = exercise.answerPlaceholder ?? "";
  return sayKnown(language, PLACEHOLDERS, native) ?? native;
}

export function hintText(language: Language, hint: string): string {
  return sayKnown(language, HINT, hint) ?? hint;
}

/** The graded feedback on a card of `type`, `guided` or not: the page's own sentence for a local
 *  grade (`known` true), or the AI review's comment as it came. */
export function feedbackText(
  language: Language, feedback: string, type: ExerciseType, guided = false,
): { text: string; known: boolean } {
  const own = sayKnown(language, feedbackFor(type, guided), feedback);
  return own === null ? { text: feedback, known: false } : { text: own, known: true };
}

/** What the learner should have answered, and how to introduce it. A wrong activeRecall answer of
 *  a word with a saved meaning is graded locally, and the native answer then names the word the
 *  card asked about; the learner had to recall its meaning, so that is shown. Every other answer
 *  (a recognition card's meaning, a fill-in's missing word, an AI review's correction) is right
 *  as it came. */
export function correctAnswerText(
  language: Language,
  type: ExerciseType,
  result: Pick<ReviewSubmitResult, "item" | "correctAnswer">,
): string | null {
  if (result.correctAnswer === null) return null;
  const meaning = type === "activeRecall" ? meaningText(result.item) : null;
  if (meaning !== null) return translate(language, "review.savedMeaning", { answer: meaning });
  return translate(language, "review.correctAnswer", { answer: result.correctAnswer });
}
