import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LookupResult } from "../../src/ipc/types";

// The native side as the page sees it: answers queued per test, and the enrichment event.
const answers: LookupResult[] = [];
let enriched: ((word: string) => void) | undefined;
vi.mock("../../src/ipc/commands", () => ({
  dictionary: { lookup: vi.fn(async () => answers.shift()) },
}));
vi.mock("../../src/ipc/client", () => ({
  listen: (_event: string, handler: (word: string) => void) => {
    enriched = handler;
    return () => undefined;
  },
}));

const { listenForEnrichment, useDictionary } = await import("../../src/stores/dictionary");
const { useSettings } = await import("../../src/stores/settings");

const answer = (provider: LookupResult["provider"], stale = false, fromCache = stale): LookupResult => ({
  entry: { word: "river", phonetic: null, phonetics: [], meanings: [], uzbekSenses: [], verbForms: null, baseForm: null, sourceUrls: [], license: null, attribution: null },
  provider, fromCache, stale, fetchedAt: 0,
});

describe("the mark that an answer is being checked online", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    useSettings.setState({ settings: { requestTimeoutMs: 3000 } as never });
    useDictionary.setState({ open: true });
  });
  afterEach(() => {
    vi.useRealTimers();
    answers.length = 0;
  });

  it.each([
    { name: "an offline answer", result: answer("offline") },
    { name: "a stale cached one", result: answer("freeDictionary", true) },
  ])("ends after the two requests of a failed refresh and a margin, saying that none came: $name", async ({ result }) => {
    answers.push(result);
    await useDictionary.getState().lookUp("river");
    expect(useDictionary.getState().check).toBe("pending");
    await vi.advanceTimersByTimeAsync(6999);
    expect(useDictionary.getState().check).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(useDictionary.getState().check).toBe("failed");
    expect(useDictionary.getState().result).toBe(result);
  });

  it("ends without a word when the refresh finds the word online", async () => {
    const stop = listenForEnrichment();
    answers.push(answer("offline"), answer("freeDictionary"));
    await useDictionary.getState().lookUp("river");
    enriched!("river");
    await vi.advanceTimersByTimeAsync(0);
    expect(useDictionary.getState()).toMatchObject({ check: null, result: { provider: "freeDictionary" } });
    await vi.advanceTimersByTimeAsync(7000);
    expect(useDictionary.getState().check).toBeNull();
    stop();
  });

  it("is not shown for a fresh answer nor for a refresh the learner forced", async () => {
    answers.push(answer("freeDictionary"), answer("offline"));
    await useDictionary.getState().lookUp("river");
    expect(useDictionary.getState().check).toBeNull();
    await useDictionary.getState().lookUp("river", { force: true });
    expect(useDictionary.getState().check).toBeNull();
  });

  it("belongs to the word looked up: the next word's wait starts afresh", async () => {
    answers.push(answer("offline"), answer("offline"));
    await useDictionary.getState().lookUp("river");
    await vi.advanceTimersByTimeAsync(5000);
    await useDictionary.getState().lookUp("lake");
    await vi.advanceTimersByTimeAsync(5000);
    expect(useDictionary.getState().check).toBe("pending");
    await vi.advanceTimersByTimeAsync(2000);
    expect(useDictionary.getState().check).toBe("failed");
  });
});

describe("whether an answer was kept from an earlier look-up", () => {
  beforeEach(() => useDictionary.setState({ open: true }));
  afterEach(() => {
    answers.length = 0;
  });

  it.each([
    { name: "fetched online now", result: answer("freeDictionary"), kept: false },
    { name: "from the offline dictionary", result: answer("offline"), kept: false },
    { name: "from the cache", result: answer("wiktionary", false, true), kept: true },
    { name: "from the cache, out of date", result: answer("wiktionary", true), kept: true },
  ])("a look-up's answer $name: $kept", async ({ result, kept }) => {
    answers.push(result);
    await useDictionary.getState().lookUp("river");
    expect(useDictionary.getState().kept).toBe(kept);
  });

  it("is not the answer read back from the cache after its background refresh fetched it", async () => {
    const stop = listenForEnrichment();
    answers.push(answer("offline"), answer("freeDictionary", false, true));
    await useDictionary.getState().lookUp("river");
    enriched!("river");
    await vi.waitFor(() => expect(useDictionary.getState().result?.fromCache).toBe(true));
    expect(useDictionary.getState().kept).toBe(false);
    stop();
  });

  it("is the same answer looked up again later", async () => {
    answers.push(answer("freeDictionary"), answer("freeDictionary", false, true));
    await useDictionary.getState().lookUp("river");
    await useDictionary.getState().lookUp("river");
    expect(useDictionary.getState().kept).toBe(true);
  });
});
