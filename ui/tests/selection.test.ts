import { describe, expect, it } from "vitest";
import { canLookUp } from "../src/lib/selection";

describe("what a selection may be looked up as", () => {
  it.each([
    { text: "kettle", expected: true },
    { text: "run out of", expected: true },
    { text: "o‘zbek", expected: true },
    { text: "The kettle is boiling.", expected: false },
    { text: "1984", expected: false },
    { text: "…", expected: false },
    { text: "a".repeat(81), expected: false },
  ])("$text: $expected", ({ text, expected }) => {
    expect(canLookUp(text)).toBe(expected);
  });
});
