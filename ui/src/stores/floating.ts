import { create } from "zustand";
import { appWindow } from "../ipc/window";
import { enterFloating, leaveFloating, type RememberedWindow } from "../lib/floating";
import { attempt } from "./notices";

interface FloatingState {
  active: boolean;
  remembered: RememberedWindow | null;
  enter(): Promise<void>;
  leave(): Promise<void>;
}

export const useFloating = create<FloatingState>((set, get) => ({
  active: false,
  remembered: null,
  enter: async () => {
    if (get().active) return;
    const remembered = await attempt(() => enterFloating(appWindow));
    if (remembered) set({ active: true, remembered });
  },
  leave: async () => {
    const { remembered } = get();
    if (!remembered) return;
    set({ active: false, remembered: null });
    await attempt(() => leaveFloating(appWindow, remembered));
  },
}));
