// How many words need review, shown in the navigation and on the dashboard.
import { create } from "zustand";
import { review } from "../ipc/commands";

interface DueState {
  count: number;
  refresh(): Promise<void>;
}

export const useDue = create<DueState>((set) => ({
  count: 0,
  // A count that cannot be read (a program without review yet) is not the learner's concern.
  refresh: async () => {
    try {
      set({ count: await review.dueCount() });
    } catch {
      /* keep the last count */
    }
  },
}));
