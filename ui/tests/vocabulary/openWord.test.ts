import { beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in bridge: the notebook's commands answer nothing.
vi.stubGlobal("window", { __TESSAVOL__: { invoke: async () => null, listen: () => () => undefined } });

const { useVocabulary } = await import("../../src/stores/vocabulary");

describe("a word opened from elsewhere", () => {
  beforeEach(() => {
    useVocabulary.setState({ selection: new Set(["w-2", "w-3"]), editing: null, dirty: false, pending: undefined });
  });

  it("opens with no selection left from an earlier visit", () => {
    useVocabulary.getState().openWord("w-1");
    expect(useVocabulary.getState().editing).toEqual({ kind: "word", id: "w-1" });
    expect(useVocabulary.getState().selection.size).toBe(0);
  });

  it("clears the selection also when that word is open already", () => {
    useVocabulary.setState({ editing: { kind: "word", id: "w-1" } });
    useVocabulary.getState().openWord("w-1");
    expect(useVocabulary.getState().selection.size).toBe(0);
  });

  it("asks first when the editor holds unsaved changes, and the selection is gone all the same", () => {
    useVocabulary.setState({ editing: { kind: "word", id: "w-9" }, dirty: true });
    useVocabulary.getState().openWord("w-1");
    expect(useVocabulary.getState().pending).toEqual({ kind: "word", id: "w-1" });
    expect(useVocabulary.getState().editing).toEqual({ kind: "word", id: "w-9" });
    expect(useVocabulary.getState().selection.size).toBe(0);
  });
});
