import { beforeEach, describe, expect, it, vi } from "vitest";
import type { SpeakingSessionDetail } from "../../src/ipc/types";

// The speaking commands as the page sees them: each test says what they answer.
const speaking = vi.hoisted(() => ({ send: vi.fn(), get: vi.fn(), end: vi.fn() }));
vi.mock("../../src/ipc/commands", () => ({ speaking }));

const { useStudio } = await import("../../src/stores/studio");
const { notify, useNotices } = await import("../../src/stores/notices");

const session: SpeakingSessionDetail = {
  id: "s1", mode: "conversation", scenarioId: null, title: null, startedAt: 0, endedAt: null, fluencyScore: null,
  vocabularyScore: null, grammarScore: null, pronunciationScore: null, overallScore: null, cefrLevel: null,
  summary: null, strengths: null, improvements: null, messages: [], errors: [], suggestions: [],
};
const unavailable = { code: "PROVIDER_UNAVAILABLE", message: "The online service is not answering right now.", transient: true };
const failures = () => useNotices.getState().notices.filter((n) => n.kind === "failure").map((n) => n.message);

describe("a failed turn's notice", () => {
  beforeEach(() => {
    vi.resetAllMocks();
    useNotices.setState({ notices: [] });
    useStudio.setState({ current: session, sessions: [], busy: null, pendingTurn: null });
    speaking.get.mockResolvedValue(session);
  });

  it.each([
    { case: "a later turn is answered", next: () => useStudio.getState().send("Hello again.", null), answer: () => speaking.send.mockResolvedValueOnce({}) },
    { case: "the session is assessed", next: () => useStudio.getState().end(), answer: () => speaking.end.mockResolvedValueOnce({ ...session, endedAt: 1 }) },
  ])("goes when $case", async ({ next, answer }) => {
    speaking.send.mockRejectedValueOnce(unavailable);
    await useStudio.getState().send("Hello.", null);
    expect(failures()).toEqual([unavailable.message]);
    answer();
    await next();
    expect(failures()).toEqual([]);
  });

  it("stays while the next turn fails too, shown once", async () => {
    speaking.send.mockRejectedValue(unavailable);
    await useStudio.getState().send("Hello.", null);
    await useStudio.getState().send("Hello again.", null);
    expect(failures()).toEqual([unavailable.message]);
  });

  it("takes no other notice with it", async () => {
    notify("Key saved");
    speaking.send.mockRejectedValueOnce(unavailable).mockResolvedValueOnce({});
    await useStudio.getState().send("Hello.", null);
    await useStudio.getState().send("Hello again.", null);
    expect(useNotices.getState().notices.map((n) => n.message)).toEqual(["Key saved"]);
  });
});
