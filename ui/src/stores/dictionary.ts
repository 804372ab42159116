// The dictionary panel: the word open in it, its answer, and the learner's look-up history.
import { create } from "zustand";
import { listen } from "../ipc/client";
import { dictionary } from "../ipc/commands";
import { failureOf, type IpcError } from "../ipc/failure";
import type { LookupCount, LookupResult } from "../ipc/types";
import { t } from "../i18n";
import { attempt, notify } from "./notices";

export const RECENT_LIMIT = 10;
export const TOP_LIMIT = 10;

interface DictionaryState {
  open: boolean;
  /** The word as the learner gave it; the enrichment event names it the same way. */
  word: string | null;
  /** The sentence the word was found in, kept with it when it is saved. */
  context: string | null;
  result: LookupResult | null;
  loading: boolean;
  failure: IpcError | null;
  recent: string[];
  top: LookupCount[];
  show(word?: string, context?: string | null): void;
  close(): void;
  lookUp(word: string, options?: { context?: string | null; force?: boolean; quiet?: boolean }): Promise<void>;
  loadHistory(): Promise<void>;
  clearHistory(): Promise<void>;
}

let latest = 0;

export const useDictionary = create<DictionaryState>((set, get) => ({
  open: false,
  word: null,
  context: null,
  result: null,
  loading: false,
  failure: null,
  recent: [],
  top: [],
  show: (word, context = null) => {
    set({ open: true });
    if (word?.trim()) void get().lookUp(word, { context });
    else {
      set({ word: null, result: null, failure: null, loading: false });
      void get().loadHistory();
    }
  },
  close: () => set({ open: false }),
  lookUp: async (word, { context, force = false, quiet = false } = {}) => {
    const asked = ++latest;
    set((s) => ({
      word,
      context: context === undefined ? (s.word === word ? s.context : null) : context,
      loading: !quiet,
      failure: null,
      result: quiet ? s.result : null,
    }));
    try {
      // A quiet reload follows a background refresh: the learner's look-up is already counted.
      const result = await dictionary.lookup(word, force, !quiet);
      if (asked === latest) set({ result, loading: false });
    } catch (reason) {
      if (asked === latest) set({ loading: false, failure: quiet ? null : failureOf(reason) });
    }
  },
  loadHistory: async () => {
    const [recent, top] = await Promise.all([
      attempt(() => dictionary.recent(RECENT_LIMIT)),
      attempt(() => dictionary.topSearched(TOP_LIMIT)),
    ]);
    set({ ...(recent ? { recent } : {}), ...(top ? { top } : {}) });
  },
  clearHistory: async () => {
    const done = await attempt(dictionary.clearHistory);
    if (done === undefined) return;
    set({ recent: [], top: [] });
    notify(t("dict.historyCleared"));
  },
}));

/** A background refresh found a fresh answer for a word: the open panel shows it. */
export function listenForEnrichment(): () => void {
  return listen<string>("dictionary-enriched", (word) => {
    const state = useDictionary.getState();
    if (state.open && state.word === word) void state.lookUp(word, { quiet: true });
  });
}
