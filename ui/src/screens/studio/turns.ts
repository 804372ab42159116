// The learner's turns the teacher has not answered yet: those after the teacher's last answer. A
// turn whose answer failed stays stored, and the next turn's request carries it to the teacher.
import type { SpeakingMessage } from "../../ipc/types";

export function unansweredTurns(messages: SpeakingMessage[]): Set<number> {
  let lastAnswer = -1;
  messages.forEach((message, i) => {
    if (message.role === "assistant") lastAnswer = i;
  });
  return new Set(messages.slice(lastAnswer + 1).filter((m) => m.content.trim()).map((m) => m.id));
}
