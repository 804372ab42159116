import { describe, expect, it } from "vitest";
import type { UzbekSense } from "../../src/ipc/types";
import { groupSenses, senseToSave } from "../../src/screens/dictionary/senses";

const sense = (partOfSpeech: string, translation: string, community = false): UzbekSense => ({
  partOfSpeech, translation, cefr: null, cefrEstimated: false, countable: null, examples: [], community,
  contributors: community ? 2 : null,
});

describe("Uzbek senses by part of speech", () => {
  it("groups in the order the parts first appear, offline senses before the learners'", () => {
    const groups = groupSenses([
      sense("noun", "kitob"),
      sense("verb", "band qilmoq", true),
      sense("Noun", "daftar", true),
      sense("verb", "buyurtma bermoq"),
      sense("noun", "jild"),
    ]);
    expect(groups.map((g) => [g.partOfSpeech, g.senses.map((s) => s.translation)])).toEqual([
      ["noun", ["kitob", "jild", "daftar"]],
      ["verb", ["buyurtma bermoq", "band qilmoq"]],
    ]);
  });

  it("keeps senses without a part of speech together", () => {
    expect(groupSenses([sense("", "salom"), sense(" ", "assalomu alaykum")])).toEqual([
      { partOfSpeech: "", senses: [sense("", "salom"), sense(" ", "assalomu alaykum")] },
    ]);
  });

  it("answers no group for no sense", () => {
    expect(groupSenses([])).toEqual([]);
  });
});

describe("the sense a word is saved with", () => {
  const senses = [sense("noun", "kitob"), sense("verb", "band qilmoq")];
  it.each([
    { pos: "verb", expected: "band qilmoq" },
    { pos: "VERB ", expected: "band qilmoq" },
    { pos: "adjective", expected: "kitob" },
    { pos: undefined, expected: "kitob" },
  ])("for $pos it is $expected", ({ pos, expected }) => {
    expect(senseToSave(senses, pos)?.translation).toBe(expected);
  });
  it("is none when the entry has no Uzbek sense", () => {
    expect(senseToSave([], "noun")).toBeNull();
  });
});
