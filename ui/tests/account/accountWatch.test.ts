import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A stand-in bridge: every command answers at once and is remembered.
const calls: string[] = [];
vi.stubGlobal("window", {
  __TESSAVOL__: {
    invoke: async (name: string) => {
      calls.push(name);
      if (name === "dictionary_lookup") return { word: "harbour" };
      if (name === "community_contribute") return { uploaded: 1, accepted: 1, duplicates: 0 };
      if (name === "partner_ws_ticket") {
        throw { code: "VALIDATION", message: "Your session has expired. Please sign in again.", transient: false };
      }
      return null;
    },
    listen: () => () => undefined,
  },
});

const { useAccount, watchAccount } = await import("../../src/stores/account");
const { useSettings } = await import("../../src/stores/settings");
const { invoke } = await import("../../src/ipc/client");
const { useNotices } = await import("../../src/stores/notices");

const ada = { id: "u1", email: "ada@example.com", displayName: "Ada" };
const contributions = () => calls.filter((name) => name === "community_contribute").length;

describe("learned meanings are shared quietly after look-ups", () => {
  let stop: () => void;
  beforeEach(() => {
    vi.useFakeTimers();
    calls.length = 0;
    stop = watchAccount();
    useSettings.setState({ settings: { contributeVocabulary: true } as never });
    useAccount.getState().apply({ type: "signedIn", user: ada });
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it("once, when a burst of look-ups has ended", async () => {
    await invoke("dictionary_lookup", { word: "harbour" });
    await vi.advanceTimersByTimeAsync(10_000);
    await invoke("dictionary_lookup", { word: "heron" });
    await vi.advanceTimersByTimeAsync(19_000);
    expect(contributions()).toBe(0);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(contributions()).toBe(1);
  });

  it("never from a signed-out learner", async () => {
    useAccount.getState().apply({ type: "signedOut" });
    await invoke("dictionary_lookup", { word: "harbour" });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(contributions()).toBe(0);
  });

  it("never when the learner turned sharing off", async () => {
    useSettings.setState({ settings: { contributeVocabulary: false } as never });
    await invoke("dictionary_lookup", { word: "harbour" });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(contributions()).toBe(0);
  });

  it("not after other commands", async () => {
    await invoke("notes_list", {});
    await vi.advanceTimersByTimeAsync(60_000);
    expect(contributions()).toBe(0);
  });
});

describe("an expired session", () => {
  it("marks the account expired and says so once, whichever command met it", async () => {
    const stop = watchAccount();
    useNotices.setState({ notices: [] });
    useAccount.getState().apply({ type: "signedIn", user: ada });
    await expect(invoke("partner_ws_ticket")).rejects.toThrow("Your session has expired. Please sign in again.");
    await expect(invoke("partner_ws_ticket")).rejects.toThrow();
    stop();
    expect(useAccount.getState().phase).toBe("expired");
    expect(useNotices.getState().notices.map((n) => n.message)).toEqual(["Your session has expired. Please sign in again."]);
  });
});
