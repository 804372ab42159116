import { describe, expect, it } from "vitest";
import { translate, type Translate } from "../../src/i18n";
import type { SpeakingSession } from "../../src/ipc/types";
import { sessionDetails, sessionName } from "../../src/screens/studio/modes";

const t: Translate = (key, values) => translate("en", key, values);

function session(mode: string, scenarioId: string | null, title: string | null): SpeakingSession {
  return {
    id: "s1", mode, scenarioId, title, startedAt: 0, endedAt: null, fluencyScore: null, vocabularyScore: null,
    grammarScore: null, pronunciationScore: null, overallScore: null, cefrLevel: null, summary: null,
    strengths: null, improvements: null,
  };
}

describe("a session's header says each thing once", () => {
  it.each([
    { case: "only a mode", mode: "conversation", scenario: null, title: null, name: "Free conversation", details: "" },
    { case: "an unknown mode", mode: "chat", scenario: null, title: null, name: "Free conversation", details: "" },
    { case: "a topic", mode: "part2", scenario: "a city you love", title: null, name: "a city you love", details: "IELTS Part 2" },
    { case: "a title and a topic", mode: "part2", scenario: "a city you love", title: "Tashkent", name: "Tashkent", details: "IELTS Part 2 · a city you love" },
    { case: "a title and no topic", mode: "part1", scenario: null, title: "Warm-up", name: "Warm-up", details: "IELTS Part 1" },
  ])("$case", ({ mode, scenario, title, name, details }) => {
    const s = session(mode, scenario, title);
    expect(sessionName(s, t)).toBe(name);
    expect(sessionDetails(s, t)).toBe(details);
  });
});
