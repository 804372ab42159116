// Which editor field a refused save or update is about, so its message can stand beside it.
// The native side answers a plain sentence; where one sentence covers several fields ("That text
// is too long to save."), the field is the first one over the limit in the order it checks them.
import type { IpcError } from "../../ipc/failure";
import type { WordDraft } from "./draft";

export type FieldKey =
  | "word"
  | "translation"
  | "definition"
  | "partOfSpeech"
  | "example"
  | "contextSentence"
  | "personalNote"
  | "verbBase"
  | `sense${number}`
  | "tags"
  | "groups"
  | "form";

const TEXT_LIMIT = 4000;
const SENSES_KEPT = 12;

const WORD_MESSAGES = new Set([
  "Select a word to save first.",
  "That selection is too long to save as a vocabulary entry.",
  "That selection has no letters to save.",
  "You already have that word in your vocabulary.",
]);
const TAG_MESSAGES = new Set(["A tag needs a name.", "That tag name is too long."]);
const GROUP_MESSAGES = new Set([
  "A vocabulary group id is missing.",
  "Too many words were selected at once.",
  "That vocabulary group could not be found",
]);

const tooLong = (text: string) => [...text.trim()].length > TEXT_LIMIT;

/** The senses the native side looks at: those with a definition, at most twelve. */
function checkedSenses(draft: WordDraft): number[] {
  const indexes: number[] = [];
  draft.senses.forEach((sense, index) => {
    if (sense.definition.trim() !== "" && indexes.length < SENSES_KEPT) indexes.push(index);
  });
  return indexes;
}

function overlongText(draft: WordDraft, mode: "save" | "update"): FieldKey {
  const entryFields =
    mode === "save"
      ? (["translation", "definition", "partOfSpeech", "example", "personalNote", "contextSentence"] as const)
      : (["translation", "definition", "partOfSpeech", "example", "contextSentence", "personalNote"] as const);
  const field = entryFields.find((key) => tooLong(draft[key]));
  if (field) return field;
  const sense = checkedSenses(draft).find((index) => {
    const { partOfSpeech, translation, example, cefr } = draft.senses[index];
    return [partOfSpeech, translation, example, cefr ?? ""].some(tooLong);
  });
  return sense === undefined ? "form" : `sense${sense}`;
}

function overlongDefinition(draft: WordDraft): FieldKey {
  const sense = checkedSenses(draft).find((index) => tooLong(draft.senses[index].definition));
  return sense === undefined ? "form" : `sense${sense}`;
}

export function fieldOfFailure(failure: Pick<IpcError, "code" | "message">, draft: WordDraft, mode: "save" | "update"): FieldKey {
  if (failure.code !== "VALIDATION" && failure.code !== "NOT_FOUND") return "form";
  const { message } = failure;
  if (WORD_MESSAGES.has(message)) return "word";
  if (message === "That verb is too long to save.") return "verbBase";
  if (message === "That text is too long to save.") return overlongText(draft, mode);
  if (message === "A definition in this entry is too long to store.") return overlongDefinition(draft);
  if (TAG_MESSAGES.has(message)) return "tags";
  if (GROUP_MESSAGES.has(message)) return "groups";
  return "form";
}
