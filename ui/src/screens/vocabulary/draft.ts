// The word editor's working copy of an entry, and what is sent from it: the whole input for a
// new word, only the changed fields for a stored one.
import type { Sense, VerbForms, VocabularyInput, VocabularyItem, VocabularyPatch, VocabularyStatus } from "../../ipc/types";

/** The built-in tags that follow a word's status; the learner changes them through the status. */
export const STATUS_TAGS: Record<VocabularyStatus, { id: string; name: string } | null> = {
  new: { id: "tag-sys-new", name: "New" },
  learning: null,
  difficult: { id: "tag-sys-difficult", name: "Difficult" },
  learned: { id: "tag-sys-learned", name: "Learned" },
};

/** Every built-in tag by its fixed id and stored name: the status tags and Important. */
export const BUILT_IN_TAGS = [...Object.values(STATUS_TAGS).filter((tag) => tag !== null), { id: "tag-sys-important", name: "Important" }];

export function isStatusTag(tagId: string): boolean {
  return Object.values(STATUS_TAGS).some((tag) => tag?.id === tagId);
}

export interface SenseDraft {
  /** Keeps React's rows apart while senses are added and removed; never sent. */
  key: string;
  partOfSpeech: string;
  definition: string;
  translation: string;
  example: string;
  synonyms: string[];
  antonyms: string[];
  cefr: string | null;
}

export interface WordDraft {
  word: string;
  translation: string;
  definition: string;
  partOfSpeech: string;
  example: string;
  contextSentence: string;
  personalNote: string;
  status: VocabularyStatus;
  verbForms: VerbForms;
  senses: SenseDraft[];
  /** Tag names the learner put on the word (the status tags are not among them). */
  tags: string[];
  groupIds: string[];
}

let senseKeys = 0;
const nextKey = () => `s${++senseKeys}`;

export function emptySense(): SenseDraft {
  return { key: nextKey(), partOfSpeech: "", definition: "", translation: "", example: "", synonyms: [], antonyms: [], cefr: null };
}

export function emptyDraft(groupIds: string[] = []): WordDraft {
  return {
    word: "", translation: "", definition: "", partOfSpeech: "", example: "", contextSentence: "", personalNote: "",
    status: "new", verbForms: { base: "", past: "", pastParticiple: "" }, senses: [], tags: [], groupIds,
  };
}

export function draftFromItem(item: VocabularyItem): WordDraft {
  return {
    word: item.word,
    translation: item.translation ?? "",
    definition: item.definition ?? "",
    partOfSpeech: item.partOfSpeech ?? "",
    example: item.example ?? "",
    contextSentence: item.contextSentence ?? "",
    personalNote: item.personalNote ?? "",
    status: item.status,
    verbForms: item.verbForms ?? { base: "", past: "", pastParticiple: "" },
    senses: item.senses.map((sense) => ({
      key: nextKey(),
      partOfSpeech: sense.partOfSpeech ?? "",
      definition: sense.definition,
      translation: sense.translation ?? "",
      example: sense.example ?? "",
      synonyms: sense.synonyms,
      antonyms: sense.antonyms,
      cefr: sense.cefr,
    })),
    tags: item.tags.filter((tag) => !isStatusTag(tag.id)).map((tag) => tag.name),
    groupIds: item.groups.map((group) => group.id),
  };
}

const orNull = (text: string) => (text.trim() === "" ? null : text);

function senseOf(draft: SenseDraft): Sense {
  return {
    partOfSpeech: orNull(draft.partOfSpeech),
    definition: draft.definition,
    translation: orNull(draft.translation),
    example: orNull(draft.example),
    synonyms: draft.synonyms,
    antonyms: draft.antonyms,
    cefr: draft.cefr,
  };
}

/** Senses without a definition are left out: the native side would drop them anyway. */
function sensesOf(draft: WordDraft): Sense[] {
  return draft.senses.filter((sense) => sense.definition.trim() !== "").map(senseOf);
}

/** A new word. Its groups are the ones shown in the editor, so the remembered group is not
 *  added behind the learner's back (`noGroup`). */
export function inputFromDraft(draft: WordDraft): VocabularyInput {
  const input: VocabularyInput = { word: draft.word, status: draft.status, tags: draft.tags, groupIds: draft.groupIds, noGroup: true };
  for (const key of ["translation", "definition", "partOfSpeech", "example", "contextSentence", "personalNote"] as const) {
    if (draft[key].trim()) input[key] = draft[key];
  }
  if (draft.verbForms.base.trim()) input.verbForms = draft.verbForms;
  const senses = sensesOf(draft);
  if (senses.length > 0) input.senses = senses;
  return input;
}

const sameSet = (a: readonly string[], b: readonly string[], fold = (x: string) => x) => {
  const left = new Set(a.map(fold));
  const right = new Set(b.map(fold));
  return left.size === right.size && [...left].every((x) => right.has(x));
};

/** Only what the learner changed. Tags, when changed, are sent as the full set with the status
 *  tag of the new status, since a given tag list replaces every tag of the word. */
export function patchFromDraft(item: VocabularyItem, draft: WordDraft): VocabularyPatch {
  const before = draftFromItem(item);
  const patch: VocabularyPatch = {};
  for (const key of ["word", "translation", "definition", "partOfSpeech", "example", "contextSentence", "personalNote"] as const) {
    if (draft[key] !== before[key]) patch[key] = draft[key];
  }
  if (draft.status !== before.status) patch.status = draft.status;
  const forms = draft.verbForms;
  if (forms.base !== before.verbForms.base || forms.past !== before.verbForms.past || forms.pastParticiple !== before.verbForms.pastParticiple) {
    patch.verbForms = forms;
  }
  const senses = sensesOf(draft);
  if (JSON.stringify(senses) !== JSON.stringify(sensesOf(before))) patch.senses = senses;
  if (!sameSet(draft.tags, before.tags, (name) => name.trim().toLowerCase())) {
    const statusTag = STATUS_TAGS[draft.status];
    patch.tags = statusTag ? [...draft.tags, statusTag.name] : [...draft.tags];
  }
  if (!sameSet(draft.groupIds, before.groupIds)) patch.groupIds = draft.groupIds;
  return patch;
}

/** A new word's form that holds nothing typed yet (its preset status and groups don't count). */
export function isBlankDraft(draft: WordDraft): boolean {
  const { word, translation, definition, partOfSpeech, example, contextSentence, personalNote, verbForms } = draft;
  const texts = [word, translation, definition, partOfSpeech, example, contextSentence, personalNote, verbForms.base, verbForms.past, verbForms.pastParticiple];
  return texts.every((text) => text.trim() === "") && draft.senses.length === 0 && draft.tags.length === 0;
}

export function isEmptyPatch(patch: VocabularyPatch): boolean {
  return Object.keys(patch).length === 0;
}

/** A tag name as it is kept: its blanks collapsed and trimmed. */
export function tidyTagName(name: string): string {
  return name.replace(/\s+/g, " ").trim();
}

/** Adds a tag name unless the word already carries it in any letter case. */
export function withTag(tags: readonly string[], name: string): string[] {
  const collapsed = tidyTagName(name);
  if (!collapsed || tags.some((tag) => tag.toLowerCase() === collapsed.toLowerCase())) return [...tags];
  return [...tags, collapsed];
}
