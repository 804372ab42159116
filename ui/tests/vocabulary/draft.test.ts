import { describe, expect, it } from "vitest";
import type { Tag, VocabularyItem } from "../../src/ipc/types";
import { draftFromItem, emptyDraft, emptySense, inputFromDraft, isBlankDraft, isEmptyPatch, patchFromDraft, withTag } from "../../src/screens/vocabulary/draft";

const tag = (id: string, name: string, isSystem = false): Tag => ({ id, name, color: "#8B5CF6", isSystem, createdAt: 1, usageCount: 0 });

const stored: VocabularyItem = {
  id: "w1", word: "run", translation: "yugurmoq", definition: null, partOfSpeech: "verb", example: null,
  pronunciation: null, audioUrl: null, ukPronunciation: null, usPronunciation: null, ukAudioUrl: null, usAudioUrl: null,
  verbForms: { base: "run", past: "ran", pastParticiple: "run" },
  senses: [{ partOfSpeech: "verb", definition: "move fast on foot", translation: null, example: null, synonyms: ["sprint"], antonyms: [], cefr: "A1" }],
  contextSentence: null, personalNote: null, sourceNoteId: null, sourceNoteTitle: null, status: "new", isFavorite: false,
  reviewEase: 2.5, reviewIntervalDays: 0, reviewRepetitions: 0, dueAt: 5, lastReviewedAt: null, recognitionEvidence: 0,
  recallEvidence: 0, productionEvidence: 0, reviewLapses: 0, createdAt: 5, updatedAt: 5,
  tags: [tag("tag-sys-new", "New", true), tag("tag-sys-important", "Important", true), tag("t1", "IELTS")],
  groups: [{ id: "g1", name: "Verbs" }],
};

describe("a new word's input", () => {
  it("sends the filled fields, its tags and groups, and keeps the remembered group out", () => {
    const draft = { ...emptyDraft(["g1"]), word: "run", translation: "yugurmoq", example: "  ", tags: ["IELTS"], status: "learning" as const };
    expect(inputFromDraft(draft)).toStrictEqual({
      word: "run", status: "learning", tags: ["IELTS"], groupIds: ["g1"], noGroup: true, translation: "yugurmoq",
    });
  });

  it("leaves out verb forms without a base and senses without a definition", () => {
    const draft = {
      ...emptyDraft(), word: "go",
      verbForms: { base: " ", past: "went", pastParticiple: "gone" },
      senses: [
        { key: "a", partOfSpeech: "", definition: " ", translation: "", example: "", synonyms: [], antonyms: [], cefr: null },
        { key: "b", partOfSpeech: "verb", definition: "move", translation: "", example: "", synonyms: ["travel"], antonyms: ["stay"], cefr: null },
      ],
    };
    const input = inputFromDraft(draft);
    expect(input.verbForms).toBeUndefined();
    expect(input.senses).toStrictEqual([
      { partOfSpeech: "verb", definition: "move", translation: null, example: null, synonyms: ["travel"], antonyms: ["stay"], cefr: null },
    ]);
  });
});

describe("a stored word's patch", () => {
  it("is empty when nothing changed", () => {
    expect(patchFromDraft(stored, draftFromItem(stored))).toStrictEqual({});
    expect(isEmptyPatch(patchFromDraft(stored, draftFromItem(stored)))).toBe(true);
  });

  it("the status tags are kept out of the editable tags", () => {
    expect(draftFromItem(stored).tags).toEqual(["Important", "IELTS"]);
  });

  it.each([
    { name: "a cleared translation is sent as an empty text", change: { translation: "" }, patch: { translation: "" } },
    { name: "a new word and status", change: { word: "Run", status: "learned" as const }, patch: { word: "Run", status: "learned" } },
    { name: "groups as the whole new set", change: { groupIds: ["g1", "g2"] }, patch: { groupIds: ["g1", "g2"] } },
    { name: "no groups at all", change: { groupIds: [] }, patch: { groupIds: [] } },
    { name: "verb forms with a cleared base", change: { verbForms: { base: "", past: "ran", pastParticiple: "run" } }, patch: { verbForms: { base: "", past: "ran", pastParticiple: "run" } } },
  ])("$name", ({ change, patch }) => {
    expect(patchFromDraft(stored, { ...draftFromItem(stored), ...change })).toStrictEqual(patch);
  });

  it("changed tags carry the status tag of the status, since a tag list replaces every tag", () => {
    const draft = { ...draftFromItem(stored), tags: ["Important", "IELTS", "sport"] };
    expect(patchFromDraft(stored, draft)).toStrictEqual({ tags: ["Important", "IELTS", "sport", "New"] });
    expect(patchFromDraft(stored, { ...draft, status: "learning" })).toStrictEqual({ status: "learning", tags: ["Important", "IELTS", "sport"] });
    expect(patchFromDraft(stored, { ...draft, status: "difficult" }).tags).toEqual(["Important", "IELTS", "sport", "Difficult"]);
  });

  it("tags that only changed letter case or order are not a change", () => {
    expect(patchFromDraft(stored, { ...draftFromItem(stored), tags: ["ielts", "IMPORTANT"] })).toStrictEqual({});
  });

  it("a changed synonym sends every sense, keeping the level it had", () => {
    const draft = draftFromItem(stored);
    draft.senses[0] = { ...draft.senses[0], synonyms: ["sprint", "dash"] };
    expect(patchFromDraft(stored, draft)).toStrictEqual({
      senses: [{ partOfSpeech: "verb", definition: "move fast on foot", translation: null, example: null, synonyms: ["sprint", "dash"], antonyms: [], cefr: "A1" }],
    });
  });

  it("removing every sense sends an empty list, which clears them", () => {
    expect(patchFromDraft(stored, { ...draftFromItem(stored), senses: [] })).toStrictEqual({ senses: [] });
  });
});

describe("adding a tag name", () => {
  it.each([
    { tags: [], name: "  phrasal   verb ", result: ["phrasal verb"] },
    { tags: ["IELTS"], name: "ielts", result: ["IELTS"] },
    { tags: ["IELTS"], name: "   ", result: ["IELTS"] },
  ])("$name on $tags gives $result", ({ tags, name, result }) => {
    expect(withTag(tags, name)).toEqual(result);
  });
});

describe("whether a new word's form holds anything to lose", () => {
  it.each([
    { name: "the empty form with a preset group", change: { groupIds: ["g1"] }, blank: true },
    { name: "a chosen status", change: { status: "learned" as const }, blank: true },
    { name: "blanks typed in the word", change: { word: "   " }, blank: true },
    { name: "a word", change: { word: "run" }, blank: false },
    { name: "only a past form", change: { verbForms: { base: "", past: "ran", pastParticiple: "" } }, blank: false },
    { name: "an empty meaning added", change: { senses: [emptySense()] }, blank: false },
    { name: "a tag", change: { tags: ["IELTS"] }, blank: false },
  ])("$name: blank $blank", ({ change, blank }) => {
    expect(isBlankDraft({ ...emptyDraft(), ...change })).toBe(blank);
  });
});
