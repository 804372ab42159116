import { describe, expect, it } from "vitest";
import { emptyDraft, emptySense, type WordDraft } from "../../src/screens/vocabulary/draft";
import { fieldOfFailure } from "../../src/screens/vocabulary/fieldErrors";

const long = "a".repeat(4001);
const draft = (change: Partial<WordDraft> = {}): WordDraft => ({ ...emptyDraft(), word: "run", ...change });
const sense = (definition: string, extra = {}) => ({ ...emptySense(), definition, ...extra });
const refusal = (message: string, code: "VALIDATION" | "NOT_FOUND" | "DATABASE" = "VALIDATION") => ({ code, message });

describe("the field a refused save is about", () => {
  it.each([
    { message: "Select a word to save first.", field: "word" },
    { message: "That selection is too long to save as a vocabulary entry.", field: "word" },
    { message: "That selection has no letters to save.", field: "word" },
    { message: "You already have that word in your vocabulary.", field: "word" },
    { message: "That verb is too long to save.", field: "verbBase" },
    { message: "A tag needs a name.", field: "tags" },
    { message: "That tag name is too long.", field: "tags" },
    { message: "A vocabulary group id is missing.", field: "groups" },
    { message: "Some sentence the editor does not know.", field: "form" },
  ])("“$message” stands at $field", ({ message, field }) => {
    expect(fieldOfFailure(refusal(message), draft(), "save")).toBe(field);
  });

  it("a missing group stands at the groups", () => {
    expect(fieldOfFailure(refusal("That vocabulary group could not be found", "NOT_FOUND"), draft(), "save")).toBe("groups");
  });

  it("a database failure is the form's, even with a word's sentence", () => {
    expect(fieldOfFailure(refusal("Select a word to save first.", "DATABASE"), draft(), "save")).toBe("form");
  });

  it.each([
    { name: "the translation", change: { translation: long }, mode: "save", field: "translation" },
    { name: "the first over-long text in checking order", change: { example: long, definition: long }, mode: "save", field: "definition" },
    { name: "a saved word's note before its sentence", change: { personalNote: long, contextSentence: long }, mode: "save", field: "personalNote" },
    { name: "an updated word's sentence before its note", change: { personalNote: long, contextSentence: long }, mode: "update", field: "contextSentence" },
    { name: "characters, not bytes: 4000 two-byte letters pass", change: { translation: "ў".repeat(4000), example: long }, mode: "save", field: "example" },
    { name: "blanks around a text are not counted", change: { translation: ` ${"a".repeat(4000)} `, example: long }, mode: "save", field: "example" },
    { name: "a sense's example", change: { senses: [sense("ok"), sense("fine", { example: long })] }, mode: "save", field: "sense1" },
    { name: "a sense without a definition is skipped", change: { senses: [sense(" ", { example: long }), sense("ok", { translation: long })] }, mode: "update", field: "sense1" },
    { name: "nothing over the limit", change: {}, mode: "save", field: "form" },
  ] satisfies { name: string; change: Partial<WordDraft>; mode: "save" | "update"; field: string }[])("“That text is too long to save.” stands at $name", ({ change, mode, field }) => {
    expect(fieldOfFailure(refusal("That text is too long to save."), draft(change), mode)).toBe(field);
  });

  it.each([
    { name: "the sense whose definition is too long", senses: [sense("ok"), sense(long)], field: "sense1" },
    { name: "counting only senses with a definition", senses: [sense(""), sense("ok"), sense(long)], field: "sense2" },
    {
      name: "the form when it lies beyond the twelve kept",
      senses: [...Array.from({ length: 12 }, () => sense("ok")), sense(long)],
      field: "form",
    },
  ])("“A definition in this entry is too long to store.” stands at $name", ({ senses, field }) => {
    expect(fieldOfFailure(refusal("A definition in this entry is too long to store."), draft({ senses }), "save")).toBe(field);
  });
});
