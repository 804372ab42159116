import { create } from "zustand";

export type Screen = "dashboard" | "notes" | "reading" | "vocabulary" | "studio" | "backup" | "account" | "settings";

interface NavState {
  screen: Screen;
  searchOpen: boolean;
  /** A vocabulary entry to show when the notebook opens (set by search). */
  focusWordId: string | null;
  go(screen: Screen): void;
  openWord(id: string): void;
  setSearchOpen(open: boolean): void;
}

export const useNav = create<NavState>((set) => ({
  screen: "dashboard",
  searchOpen: false,
  focusWordId: null,
  go: (screen) => set({ screen, searchOpen: false }),
  openWord: (id) => set({ screen: "vocabulary", focusWordId: id, searchOpen: false }),
  setSearchOpen: (searchOpen) => set({ searchOpen }),
}));
