// Failures and short confirmations shown in the corner, each in plain words.
import { create } from "zustand";
import { failureOf } from "../ipc/failure";

export interface Notice {
  id: number;
  kind: "failure" | "info";
  message: string;
  retry?: () => void;
}

interface NoticeState {
  notices: Notice[];
  push(notice: Omit<Notice, "id">): void;
  dismiss(id: number): void;
}

let nextId = 1;

export const useNotices = create<NoticeState>((set) => ({
  notices: [],
  push: (notice) =>
    set((state) => ({ notices: [...state.notices.slice(-3), { ...notice, id: nextId++ }] })),
  dismiss: (id) => set((state) => ({ notices: state.notices.filter((n) => n.id !== id) })),
}));

export function notify(message: string) {
  useNotices.getState().push({ kind: "info", message });
}

/** Shows a failed command's message; a retry is offered only when the failure may pass. */
export function reportFailure(reason: unknown, retry?: () => void) {
  const failure = failureOf(reason);
  useNotices.getState().push({
    kind: "failure",
    message: failure.message,
    retry: failure.transient ? retry : undefined,
  });
}

/** Runs a step, shows its failure and answers undefined instead of throwing. */
export async function attempt<T>(step: () => Promise<T>): Promise<T | undefined> {
  try {
    return await step();
  } catch (reason) {
    reportFailure(reason, () => void attempt(step));
    return undefined;
  }
}
