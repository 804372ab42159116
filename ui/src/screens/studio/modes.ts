import type { Translate } from "../../lib/texts";
import type { SpeakingMode, SpeakingSession } from "../../ipc/types";
import type { STUDIO_TEXTS } from "./texts";

type T = Translate<Extract<keyof typeof STUDIO_TEXTS, string>>;

export const MODES: { mode: SpeakingMode; label: keyof typeof STUDIO_TEXTS; hint: keyof typeof STUDIO_TEXTS }[] = [
  { mode: "conversation", label: "modeConversation", hint: "modeConversationHint" },
  { mode: "part1", label: "modePart1", hint: "modePart1Hint" },
  { mode: "part2", label: "modePart2", hint: "modePart2Hint" },
  { mode: "part3", label: "modePart3", hint: "modePart3Hint" },
  { mode: "shadowing", label: "modeShadowing", hint: "modeShadowingHint" },
];

export function modeLabel(mode: string, t: T): string {
  const known = MODES.find((m) => m.mode === mode.trim());
  return t(known ? known.label : "modeConversation");
}

/** The name a session goes by in the list: its own title, else its topic, else its mode. */
export function sessionName(session: SpeakingSession, t: T): string {
  return session.title ?? session.scenarioId ?? modeLabel(session.mode, t);
}

export function errorTypeLabel(type: string, t: T): string {
  if (type === "vocabulary") return t("typeVocabulary");
  if (type === "pronunciation") return t("typePronunciation");
  return t("typeGrammar");
}
