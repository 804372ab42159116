import { create } from "zustand";
import type { ReviewSessionOptions } from "../ipc/types";

export type Screen =
  | "dashboard"
  | "notes"
  | "reading"
  | "vocabulary"
  | "review"
  | "studio"
  | "backup"
  | "account"
  | "settings";

interface NavState {
  screen: Screen;
  searchOpen: boolean;
  /** A vocabulary entry to show when the notebook opens (set by search). */
  focusWordId: string | null;
  /** A session the review screen starts as soon as it opens (set by the notebook). */
  reviewRequest: ReviewSessionOptions | null;
  go(screen: Screen): void;
  openWord(id: string): void;
  startReview(options: ReviewSessionOptions): void;
  takeReviewRequest(): ReviewSessionOptions | null;
  setSearchOpen(open: boolean): void;
}

export const useNav = create<NavState>((set, get) => ({
  screen: "dashboard",
  searchOpen: false,
  focusWordId: null,
  reviewRequest: null,
  go: (screen) => set({ screen, searchOpen: false }),
  openWord: (id) => set({ screen: "vocabulary", focusWordId: id, searchOpen: false }),
  startReview: (options) => set({ screen: "review", reviewRequest: options, searchOpen: false }),
  takeReviewRequest: () => {
    const request = get().reviewRequest;
    if (request) set({ reviewRequest: null });
    return request;
  },
  setSearchOpen: (searchOpen) => set({ searchOpen }),
}));
