import { describe, expect, it } from "vitest";
import { charCount, searchFolded, sentenceAround, wordCount } from "../src/lib/text";

describe("live counts agree with the stored ones", () => {
  it.each([
    { text: "Hello, world — 42 ...", words: 3 },
    { text: "", words: 0 },
    { text: "don't e-mail 42", words: 3 },
    { text: "  one\ttwo\nthree\u00a0four  ", words: 4 },
    { text: "— ... &", words: 0 },
    { text: "oʻzbek tili", words: 2 },
  ])("$text has $words words", ({ text, words }) => {
    expect(wordCount(text)).toBe(words);
  });

  it.each([
    { text: "naïve café", chars: 10 },
    { text: "😀a", chars: 2 },
    { text: "", chars: 0 },
  ])("$text has $chars characters", ({ text, chars }) => {
    expect(charCount(text)).toBe(chars);
  });
});

describe("the sentence around a selected word", () => {
  const text = "Ships passed far out. It was a solitary life! Was it lonely? No";
  it.each([
    { word: "solitary", sentence: "It was a solitary life!" },
    { word: "Ships", sentence: "Ships passed far out." },
    { word: "lonely", sentence: "Was it lonely?" },
    { word: "No", sentence: "No" },
  ])("$word is in “$sentence”", ({ word, sentence }) => {
    const at = text.indexOf(word);
    expect(sentenceAround(text, at, at + word.length)).toBe(sentence);
  });

  it("a line break ends a sentence", () => {
    const lines = "A heading\nthe keeper climbed the stairs";
    const at = lines.indexOf("keeper");
    expect(sentenceAround(lines, at, at + 6)).toBe("the keeper climbed the stairs");
  });
});

describe("text as the native search compares it", () => {
  it.each(["o'rganilgan", "oʻrganilgan", "oʼrganilgan", "o‘rganilgan", "o’rganilgan", "o`rganilgan", "o´rganilgan", "Oʻrganilgan", "O'RGANILGAN"])(
    "%s is folded to o'rganilgan",
    (text) => expect(searchFolded(text)).toBe("o'rganilgan"),
  );
});
