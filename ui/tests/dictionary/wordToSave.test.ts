import { describe, expect, it } from "vitest";
import type { DictionaryEntry, Meaning, UzbekSense } from "../../src/ipc/types";
import { senseToSave, wordToSave } from "../../src/screens/dictionary/senses";

const sense = (partOfSpeech: string, translation: string): UzbekSense => ({
  partOfSpeech, translation, cefr: null, cefrEstimated: false, countable: null, examples: [], community: false, contributors: null,
});
const meaning = (partOfSpeech: string, definition: string): Meaning => ({
  partOfSpeech, definitions: [{ definition, example: null, synonyms: [], antonyms: [] }], synonyms: [], antonyms: [],
  cefr: null, cefrEstimated: false, translation: null,
});
const entry = (uzbekSenses: UzbekSense[], meanings: Meaning[]): DictionaryEntry => ({
  word: "left", phonetic: "/left/", phonetics: [], meanings, uzbekSenses, verbForms: null, baseForm: "leave",
  sourceUrls: [], license: null, attribution: null,
});

// "left" as the offline dictionary answers it: Uzbek senses only, the adjective before the verb.
const offline = entry([sense("adjective", "chap"), sense("verb", "ketmoq")], []);
const online = entry([sense("adjective", "chap"), sense("verb", "ketmoq")], [meaning("verb", "Went away."), meaning("adjective", "On the west side.")]);

describe("what a word from the dictionary is saved with", () => {
  it.each([
    { name: "offline, first sense", entry: offline, chosen: senseToSave(offline.uzbekSenses), pos: "adjective", translation: "chap", definition: undefined },
    { name: "offline, a chosen sense", entry: offline, chosen: offline.uzbekSenses[1], pos: "verb", translation: "ketmoq", definition: undefined },
    { name: "online, the sense's part of speech picks the definition", entry: online, chosen: online.uzbekSenses[0], pos: "adjective", translation: "chap", definition: "On the west side." },
    { name: "no Uzbek sense: the first meaning's", entry: entry([], [meaning("verb", "Went away.")]), chosen: null, pos: "verb", translation: undefined, definition: "Went away." },
    { name: "a sense without a part of speech: the first meaning's", entry: entry([sense("—", "chap")], [meaning("adjective", "On the west side.")]), chosen: sense("—", "chap"), pos: "adjective", translation: "chap", definition: "On the west side." },
    { name: "nothing names one", entry: entry([sense("", "chap")], []), chosen: sense("", "chap"), pos: undefined, translation: "chap", definition: undefined },
  ])("$name", ({ entry: e, chosen, pos, translation, definition }) => {
    const input = wordToSave(e, chosen, null);
    expect([input.partOfSpeech, input.translation, input.definition]).toEqual([pos, translation, definition]);
  });

  it("keeps the sentence and the note it was met in", () => {
    const input = wordToSave(offline, offline.uzbekSenses[0], { sentence: "Turn left at the bank.", noteId: "n-7" });
    expect([input.contextSentence, input.sourceNoteId]).toEqual(["Turn left at the bank.", "n-7"]);
  });

  it("has no note for a word met in a file being read, and neither for one typed in the panel", () => {
    expect(wordToSave(offline, null, { sentence: "Turn left." }).sourceNoteId).toBeUndefined();
    expect(wordToSave(offline, null, null)).toMatchObject({ contextSentence: undefined, sourceNoteId: undefined });
  });
});
