import { describe, expect, it } from "vitest";
import { snippetParts } from "../src/lib/snippet";

describe("search snippet highlighting", () => {
  it.each([
    {
      snippet: "The quick brown ‹‹fox›› jumps over the lazy dog",
      parts: [
        { text: "The quick brown ", marked: false },
        { text: "fox", marked: true },
        { text: " jumps over the lazy dog", marked: false },
      ],
    },
    { snippet: "‹‹Cat››", parts: [{ text: "Cat", marked: true }] },
    {
      snippet: "…tail of ‹‹it››…",
      parts: [
        { text: "…tail of ", marked: false },
        { text: "it", marked: true },
        { text: "…", marked: false },
      ],
    },
    { snippet: "no marks at all…", parts: [{ text: "no marks at all…", marked: false }] },
    { snippet: "open ‹‹without close", parts: [{ text: "open ‹‹without close", marked: false }] },
    { snippet: "", parts: [] },
  ])("$snippet", ({ snippet, parts }) => {
    expect(snippetParts(snippet)).toEqual(parts);
  });
});
