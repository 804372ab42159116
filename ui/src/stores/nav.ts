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
  /** These three change the screen once nothing unsaved is in the way; each answers whether it did. */
  go(screen: Screen): Promise<boolean>;
  openWord(id: string): Promise<boolean>;
  startReview(options: ReviewSessionOptions): Promise<boolean>;
  takeReviewRequest(): ReviewSessionOptions | null;
  setSearchOpen(open: boolean): void;
}

/** Answers true when the screen may change at once, or else the learner's answer to come. */
export type LeaveCheck = () => true | Promise<boolean>;

let mayLeaveScreen: LeaveCheck = () => true;

/** The notebook's word editor may hold unsaved changes on whichever screen shows it. Its store is
 *  not part of the start-up bundle, so it hands in its question here when it loads. */
export function askBeforeLeavingScreen(check: LeaveCheck) {
  mayLeaveScreen = check;
}

export const useNav = create<NavState>((set, get) => {
  // Every change of screen comes through here, so no way of leaving can pass the question by. The
  // search closes at once, so that the question is seen.
  function switchTo(change: Partial<NavState> & { screen: Screen }): Promise<boolean> {
    const may = change.screen === get().screen ? true : mayLeaveScreen();
    if (may === true) {
      set({ ...change, searchOpen: false });
      return Promise.resolve(true);
    }
    set({ searchOpen: false });
    return may.then((yes) => {
      if (yes) set(change);
      return yes;
    });
  }

  return {
    screen: "dashboard",
    searchOpen: false,
    focusWordId: null,
    reviewRequest: null,
    go: (screen) => switchTo({ screen }),
    openWord: (id) => switchTo({ screen: "vocabulary", focusWordId: id }),
    startReview: (options) => switchTo({ screen: "review", reviewRequest: options }),
    takeReviewRequest: () => {
      const request = get().reviewRequest;
      if (request) set({ reviewRequest: null });
      return request;
    },
    setSearchOpen: (searchOpen) => set({ searchOpen }),
  };
});
