import { describe, expect, it } from "vitest";
import type { DictionaryEntry, Meaning, UzbekSense } from "../../src/ipc/types";
import { wordToSave } from "../../src/screens/dictionary/senses";

const sense = (partOfSpeech: string, translation: string, examples: string[] = []): UzbekSense => ({
  partOfSpeech, translation, cefr: null, cefrEstimated: false, countable: null, examples, community: false, contributors: null,
});
const meaning = (partOfSpeech: string, definition: string, example: string | null = null): Meaning => ({
  partOfSpeech, definitions: [{ definition, example, synonyms: [], antonyms: [] }], synonyms: [], antonyms: [],
  cefr: null, cefrEstimated: false, translation: null,
});
const entry = (uzbekSenses: UzbekSense[], meanings: Meaning[]): DictionaryEntry => ({
  word: "left", phonetic: "/left/", phonetics: [], meanings, uzbekSenses, verbForms: null, baseForm: "leave",
  sourceUrls: [], license: null, attribution: null,
});

// "left" as the offline dictionary answers it: Uzbek senses only, the adjective before the verb.
const offline = entry([sense("adjective", "chap"), sense("verb", "ketmoq")], []);
const online = entry([sense("adjective", "chap"), sense("verb", "ketmoq")], [meaning("verb", "Went away."), meaning("adjective", "On the west side.")]);

// "run" as an online answer gives it: two verb senses, only the first with the verb's examples.
const run = entry(
  [sense("verb", "yugurmoq", ["She runs five kilometres every morning."]), sense("verb", "boshqarmoq"), sense("noun", "yugurish")],
  [meaning("verb", "To move quickly on foot.", "She runs five kilometres every morning."), meaning("noun", "An act of running.")],
);

describe("what a word from the dictionary is saved with", () => {
  it.each([
    { name: "whole, offline: the first sense", entry: offline, chosen: null, pos: "adjective", translation: "chap", definition: undefined, example: undefined },
    { name: "whole, online: the first sense's part of speech picks the definition", entry: online, chosen: null, pos: "adjective", translation: "chap", definition: "On the west side.", example: undefined },
    { name: "whole, the definition's own example", entry: run, chosen: null, pos: "verb", translation: "yugurmoq", definition: "To move quickly on foot.", example: "She runs five kilometres every morning." },
    { name: "whole, no Uzbek sense: the first meaning's", entry: entry([], [meaning("verb", "Went away.")]), chosen: null, pos: "verb", translation: undefined, definition: "Went away.", example: undefined },
    { name: "whole, a first sense without a part of speech: the first meaning's", entry: entry([sense("—", "chap")], [meaning("adjective", "On the west side.")]), chosen: null, pos: "adjective", translation: "chap", definition: "On the west side.", example: undefined },
    { name: "whole, nothing names one", entry: entry([sense("", "chap")], []), chosen: null, pos: undefined, translation: "chap", definition: undefined, example: undefined },
    { name: "one sense, offline", entry: offline, chosen: offline.uzbekSenses[1], pos: "verb", translation: "ketmoq", definition: undefined, example: undefined },
    { name: "one sense with its example, and no definition", entry: run, chosen: run.uzbekSenses[0], pos: "verb", translation: "yugurmoq", definition: undefined, example: "She runs five kilometres every morning." },
    { name: "the second sense of a part of speech: nothing of the first", entry: run, chosen: run.uzbekSenses[1], pos: "verb", translation: "boshqarmoq", definition: undefined, example: undefined },
    { name: "one sense of another part of speech", entry: run, chosen: run.uzbekSenses[2], pos: "noun", translation: "yugurish", definition: undefined, example: undefined },
    { name: "one sense without a part of speech: none", entry: online, chosen: sense("—", "chap"), pos: undefined, translation: "chap", definition: undefined, example: undefined },
  ])("$name", ({ entry: e, chosen, pos, translation, definition, example }) => {
    const input = wordToSave(e, chosen, null);
    expect([input.partOfSpeech, input.translation, input.definition, input.example]).toEqual([pos, translation, definition, example]);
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
