import { create } from "zustand";
import { settings as settingsCommands } from "../ipc/commands";
import type { Settings, SettingsPatch } from "../ipc/types";
import { oneAtATime } from "../lib/oneAtATime";
import { attempt } from "./notices";

interface SettingsState {
  settings: Settings | null;
  load(): Promise<void>;
  update(patch: SettingsPatch): Promise<void>;
  reset(): Promise<void>;
}

// Readings and changes go out one at a time, so an earlier answer never overwrites a later change
// on screen.
const inTurn = oneAtATime();

export const useSettings = create<SettingsState>((set, get) => ({
  settings: null,
  load: async () => {
    // In turn with the changes too: a reading sent before a change must not land after it.
    const loaded = await inTurn(() => attempt(settingsCommands.get, () => void get().load()));
    if (loaded) set({ settings: loaded });
  },
  update: async (patch) => {
    const updated = await inTurn(() => attempt(() => settingsCommands.update(patch), () => void get().update(patch)));
    if (updated) set({ settings: updated });
  },
  reset: async () => {
    const defaults = await inTurn(() => attempt(settingsCommands.reset));
    if (defaults) set({ settings: defaults });
  },
}));

export const DEFAULT_AUTOSAVE_MS = 1000;
