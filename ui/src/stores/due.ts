// How many words need review, shown in the navigation and on the dashboard. It is asked again
// after every command that changes words or their reviews, wherever in the interface it was sent.
import { create } from "zustand";
import { observeCommands } from "../ipc/client";
import { review } from "../ipc/commands";

interface DueState {
  count: number;
  refresh(): Promise<void>;
}

// The learner's level is among the settings: with AI answer review set up, it decides whether
// production counts towards a word's need of review.
const CHANGES_WORDS = new Set([
  "vocabulary_save", "vocabulary_update", "vocabulary_delete", "vocabulary_delete_many",
  "review_submit", "review_grade", "review_reset", "backup_import", "settings_update",
]);

// Counts asked one after another may arrive out of order; only the latest is shown.
let asked = 0;

export const useDue = create<DueState>((set) => ({
  count: 0,
  // A count that cannot be read (a program without review yet) is not the learner's concern.
  refresh: async () => {
    const ask = ++asked;
    try {
      const count = await review.dueCount();
      if (ask === asked) set({ count });
    } catch {
      /* keep the last count */
    }
  },
}));

/** Calls `changed` after every command that changed words, wherever it was sent; answers the way
 *  to stop. */
export function observeWordChanges(changed: () => void): () => void {
  return observeCommands((name, failure) => {
    if (!failure && CHANGES_WORDS.has(name)) changed();
  });
}

observeWordChanges(() => void useDue.getState().refresh());
