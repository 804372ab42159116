// Failures and short confirmations shown in the corner, each in plain words. A notice belongs to
// the screen it was raised on and goes when the learner moves to another screen.
import { create } from "zustand";
import { CommandFailure, failureOf } from "../ipc/failure";
import { mayPassOnRetry, type Failure } from "../i18n/failures";
import { useNav, type Screen } from "./nav";

export interface Notice {
  id: number;
  kind: "failure" | "info";
  message: string;
  /** A failed command's code and native text, which the notice shows in the interface language;
   *  absent for a failure the page described itself. */
  failure?: Failure;
  retry?: () => void;
  screen: Screen;
}

interface NoticeState {
  notices: Notice[];
  /** Shows a notice and answers its id. */
  push(notice: Omit<Notice, "id" | "screen">): number;
  dismiss(id: number): void;
}

let nextId = 1;

export const useNotices = create<NoticeState>((set) => ({
  notices: [],
  // The same message twice (a list asked for twice, say) is shown once, as the newest.
  push: (notice) => {
    const id = nextId++;
    set((state) => ({
      notices: [
        ...state.notices.filter((n) => n.message !== notice.message || n.kind !== notice.kind).slice(-3),
        { ...notice, id, screen: useNav.getState().screen },
      ],
    }));
    return id;
  },
  dismiss: (id) => set((state) => ({ notices: state.notices.filter((n) => n.id !== id) })),
}));

useNav.subscribe(({ screen }, before) => {
  if (screen === before.screen) return;
  const { notices } = useNotices.getState();
  if (notices.some((n) => n.screen !== screen)) useNotices.setState({ notices: notices.filter((n) => n.screen === screen) });
});

export function notify(message: string) {
  useNotices.getState().push({ kind: "info", message });
}

/** Shows a failed command's message and answers the notice's id; a retry is offered only when
 *  asking again may help. */
export function reportFailure(reason: unknown, retry?: () => void): number {
  const failure = failureOf(reason);
  return useNotices.getState().push({
    kind: "failure",
    message: failure.message,
    failure: reason instanceof CommandFailure ? failure : undefined,
    retry: mayPassOnRetry(failure) ? retry : undefined,
  });
}

/** Runs a step, shows its failure and answers undefined instead of throwing. `retry` is what
 *  "Try again" does when the failure may pass (usually the whole action the step belongs to). */
export async function attempt<T>(step: () => Promise<T>, retry?: () => void): Promise<T | undefined> {
  try {
    return await step();
  } catch (reason) {
    reportFailure(reason, retry);
    return undefined;
  }
}

/** An `attempt` for steps whose failures stop being news once one of them succeeds (a later turn
 *  of a conversation, a review session that does start): their notices stay until then, and go. */
export function attemptUntilSuccess() {
  let failures: number[] = [];
  return async <T>(step: () => Promise<T>, retry?: () => void): Promise<T | undefined> => {
    try {
      const value = await step();
      const { dismiss } = useNotices.getState();
      for (const id of failures) dismiss(id);
      failures = [];
      return value;
    } catch (reason) {
      failures.push(reportFailure(reason, retry));
      return undefined;
    }
  };
}
