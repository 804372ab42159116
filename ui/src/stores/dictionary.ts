// The dictionary panel: the word open in it, its answer, and the learner's look-up history.
import { create } from "zustand";
import { listen } from "../ipc/client";
import { dictionary } from "../ipc/commands";
import { failureOf, type IpcError } from "../ipc/failure";
import type { LookupCount, LookupResult } from "../ipc/types";
import { t } from "../i18n";
import { attempt, notify } from "./notices";
import { useSettings } from "./settings";

export const RECENT_LIMIT = 10;
export const TOP_LIMIT = 10;
/** The settings' request time-out before they are read. */
const DEFAULT_REQUEST_TIMEOUT_MS = 12000;

/** Where a looked-up word was met: its sentence, and the note it is in (a file being read has none). */
export interface WordSource {
  sentence: string;
  noteId?: string;
}

interface DictionaryState {
  open: boolean;
  /** The word as the learner gave it; the enrichment event names it the same way. */
  word: string | null;
  /** Where the word was found, kept with it when it is saved. */
  context: WordSource | null;
  result: LookupResult | null;
  /** The answer was kept from an earlier look-up. An answer read back from the cache right after
   *  its background refresh fetched it is not. */
  kept: boolean;
  /** The background refresh of the answer: it may still bring an online one ("pending"), or its
   *  wait ended without one ("failed"). */
  check: OnlineCheck;
  loading: boolean;
  failure: IpcError | null;
  recent: string[];
  top: LookupCount[];
  show(word?: string, context?: WordSource | null): void;
  close(): void;
  lookUp(word: string, options?: { context?: WordSource | null; force?: boolean; quiet?: boolean }): Promise<void>;
  loadHistory(): Promise<void>;
  clearHistory(): Promise<void>;
}

export type OnlineCheck = "pending" | "failed" | null;

let latest = 0;

export const useDictionary = create<DictionaryState>((set, get) => ({
  open: false,
  word: null,
  context: null,
  result: null,
  kept: false,
  check: null,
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
      check: null,
    }));
    try {
      // A quiet reload follows a background refresh: the learner's look-up is already counted.
      const result = await dictionary.lookup(word, force, !quiet);
      if (asked !== latest) return;
      // The native side refreshes such an answer in the background unless the learner forced a
      // refresh, and tells only of a success. The mark waits for the two dictionary requests the
      // refresh makes one after the other, and a margin, then says that none came; an answer
      // found later still shows. A quiet reload reads the refreshed answer back from the cache.
      const checking = !force && (result.stale || result.provider === "offline");
      set({ result, kept: result.fromCache && !quiet, loading: false, check: checking ? "pending" : null });
      if (checking) {
        const timeout = useSettings.getState().settings?.requestTimeoutMs ?? DEFAULT_REQUEST_TIMEOUT_MS;
        setTimeout(() => asked === latest && set({ check: "failed" }), 2 * timeout + 1000);
      }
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
