import { describe, expect, it } from "vitest";
import { en } from "../../src/i18n/en";
import { fill, translate, translateCount } from "../../src/i18n";
import { uz } from "../../src/i18n/uz";
import { paletteFor } from "../../src/lib/useTheme";

const marks = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe("the language tables", () => {
  it("give every English text an Uzbek text, and nothing more", () => {
    expect(Object.keys(uz).sort()).toEqual(Object.keys(en).sort());
    for (const [key, text] of Object.entries(uz)) expect(text.trim(), key).not.toBe("");
    for (const [key, text] of Object.entries(en)) expect(text.trim(), key).not.toBe("");
  });

  it("fill the same marks in both languages", () => {
    for (const key of Object.keys(en) as (keyof typeof en)[]) expect(marks(uz[key]), key).toEqual(marks(en[key]));
  });

  it("have both forms of every counted text", () => {
    for (const key of Object.keys(en)) {
      if (key.endsWith(".one")) expect(Object.keys(en)).toContain(key.replace(/\.one$/, ".other"));
      if (key.endsWith(".other")) expect(Object.keys(en)).toContain(key.replace(/\.other$/, ".one"));
    }
  });

  it("write oʻ and gʻ with the turned comma and the tutuq belgisi with the modifier apostrophe", () => {
    for (const [key, text] of Object.entries(uz)) {
      expect(text, key).not.toMatch(/[oOgG]['‘’`]/);
      expect(text, key).not.toMatch(/\p{L}['’]\p{L}/u);
      expect(text, key).not.toContain("'");
      // The turned comma belongs to oʻ and gʻ only; the tutuq belgisi never stands for it there.
      expect(text, key).not.toMatch(/(?<![oOgG])\u02BB/);
      expect(text, key).not.toMatch(/[oOgG]\u02BC/);
    }
  });
});

describe("texts", () => {
  it.each([
    { language: "en" as const, expected: "Saved “kettle” to your vocabulary" },
    { language: "uz" as const, expected: "“kettle” lugʻat daftaringizga saqlandi" },
  ])("are filled in $language", ({ language, expected }) => {
    expect(translate(language, "saveWord.saved", { word: "kettle" })).toBe(expected);
  });

  it.each([
    { language: "en" as const, count: 1, expected: "1 word" },
    { language: "en" as const, count: 2, expected: "2 words" },
    { language: "en" as const, count: 12000, expected: "12,000 words" },
    { language: "uz" as const, count: 1, expected: "1 ta soʻz" },
    { language: "uz" as const, count: 5, expected: "5 ta soʻz" },
  ])("count $count in $language", ({ language, count, expected }) => {
    expect(translateCount(language, "common.words", count).replace(/\u00a0/g, " ")).toBe(expected);
  });

  it.each([
    { language: "en" as const, count: 1, expected: "Delete 1 word for good? Its review history goes with it." },
    { language: "en" as const, count: 3, expected: "Delete 3 words for good? Their review history goes with them." },
    { language: "uz" as const, count: 1, expected: "1 ta soʻz butunlay oʻchirilsinmi? Uning takrorlash tarixi ham oʻchadi." },
    { language: "uz" as const, count: 3, expected: "3 ta soʻz butunlay oʻchirilsinmi? Ularning takrorlash tarixi ham oʻchadi." },
  ])("ask to delete $count word(s) in $language in the matching form", ({ language, count, expected }) => {
    expect(translateCount(language, "vocab.deleteWordsConfirm", count)).toBe(expected);
  });

  it("leave a mark without a value as it is", () => {
    expect(fill("{a} and {b}", { a: 1 })).toBe("1 and {b}");
  });
});

describe("the theme", () => {
  it.each([
    { theme: "light" as const, dark: true, expected: "light" },
    { theme: "dark" as const, dark: false, expected: "dark" },
    { theme: "system" as const, dark: true, expected: "dark" },
    { theme: "system" as const, dark: false, expected: "light" },
  ])("$theme with a desktop that prefers dark=$dark is $expected", ({ theme, dark, expected }) => {
    expect(paletteFor(theme, dark)).toBe(expected);
  });
});
