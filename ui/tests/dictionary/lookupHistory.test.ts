import { beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in bridge that remembers each look-up's arguments and lets the test send events.
const lookups: Record<string, unknown>[] = [];
const listeners = new Map<string, (delivered: unknown) => void>();
vi.stubGlobal("window", {
  __TESSAVOL__: {
    invoke: async (name: string, args: Record<string, unknown>) => {
      if (name === "dictionary_lookup") lookups.push(args);
      return name === "dictionary_lookup" ? { entry: { word: "harbour" } } : [];
    },
    listen: (event: string, handler: (delivered: unknown) => void) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  },
});

const { useDictionary, listenForEnrichment } = await import("../../src/stores/dictionary");

describe("the look-up history counts what the learner did", () => {
  beforeEach(() => {
    lookups.length = 0;
  });

  it("counts the learner's look-up and its forced refresh", async () => {
    await useDictionary.getState().lookUp("Harbour");
    await useDictionary.getState().lookUp("Harbour", { force: true });
    expect(lookups).toEqual([
      { word: "Harbour", forceRefresh: false, recordHistory: true },
      { word: "Harbour", forceRefresh: true, recordHistory: true },
    ]);
  });

  it("does not count the reload after a background refresh renewed the open word", async () => {
    useDictionary.setState({ open: true });
    await useDictionary.getState().lookUp("Harbour");
    const stop = listenForEnrichment();
    listeners.get("dictionary-enriched")?.({ event: "dictionary-enriched", payload: "Harbour" });
    await vi.waitFor(() => expect(lookups).toHaveLength(2));
    expect(lookups[1]).toEqual({ word: "Harbour", forceRefresh: false, recordHistory: false });
    stop();
  });
});
