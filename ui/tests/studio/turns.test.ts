import { describe, expect, it } from "vitest";
import type { SpeakingMessage } from "../../src/ipc/types";
import { unansweredTurns } from "../../src/screens/studio/turns";

const message = (id: number, role: string, content = `turn ${id}`): SpeakingMessage => ({
  id, sessionId: "s1", role, content, audioPath: null, createdAt: id,
});

describe("the learner's turns the teacher has not answered yet", () => {
  it.each([
    { case: "no turns", messages: [], unanswered: [] },
    { case: "every turn answered", messages: [message(1, "user"), message(2, "assistant")], unanswered: [] },
    { case: "the last turn failed", messages: [message(1, "user"), message(2, "assistant"), message(3, "user")], unanswered: [3] },
    { case: "two turns failed", messages: [message(1, "user"), message(2, "user")], unanswered: [1, 2] },
    { case: "a failed turn answered with the next", messages: [message(1, "user"), message(2, "user"), message(3, "assistant")], unanswered: [] },
    { case: "a blank turn is never sent", messages: [message(1, "assistant"), message(2, "user", "  ")], unanswered: [] },
  ])("$case", ({ messages, unanswered }) => {
    expect([...unansweredTurns(messages)]).toEqual(unanswered);
  });
});
