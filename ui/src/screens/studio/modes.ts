import type { MessageKey, Translate } from "../../i18n";
import type { SpeakingMode, SpeakingSession } from "../../ipc/types";

export const MODES: { mode: SpeakingMode; label: MessageKey; hint: MessageKey }[] = [
  { mode: "conversation", label: "studio.modeConversation", hint: "studio.modeConversationHint" },
  { mode: "part1", label: "studio.modePart1", hint: "studio.modePart1Hint" },
  { mode: "part2", label: "studio.modePart2", hint: "studio.modePart2Hint" },
  { mode: "part3", label: "studio.modePart3", hint: "studio.modePart3Hint" },
  { mode: "shadowing", label: "studio.modeShadowing", hint: "studio.modeShadowingHint" },
];

export function modeLabel(mode: string, t: Translate): string {
  const known = MODES.find((m) => m.mode === mode.trim());
  return t(known ? known.label : "studio.modeConversation");
}

/** The name a session goes by in the list: its own title, else its topic, else its mode. */
export function sessionName(session: SpeakingSession, t: Translate): string {
  return session.title ?? session.scenarioId ?? modeLabel(session.mode, t);
}

/** What the header adds under the session's name: its mode and topic, each only when the name
 *  does not already say it. */
export function sessionDetails(session: SpeakingSession, t: Translate): string {
  const name = sessionName(session, t);
  return [modeLabel(session.mode, t), session.scenarioId].filter((part) => part && part !== name).join(" · ");
}

export function errorTypeLabel(type: string, t: Translate): string {
  if (type === "vocabulary") return t("studio.typeVocabulary");
  if (type === "pronunciation") return t("studio.typePronunciation");
  return t("studio.typeGrammar");
}
