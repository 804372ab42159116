// The speaking studio: the session list, the open session with its conversation, and the steps
// that change them.
import { create } from "zustand";
import { t } from "../i18n";
import { speaking } from "../ipc/commands";
import { failureOf } from "../ipc/failure";
import type { SpeakingSession, SpeakingSessionDetail, SpeakingSuggestion } from "../ipc/types";
import { attempt, attemptUntilSuccess, notify, reportFailure } from "./notices";
import { saveWord } from "./vocabulary";

export interface TurnRecording {
  base64: string;
  mimeType: string;
}

type Busy = null | "start" | "send" | "end";

interface StudioState {
  sessions: SpeakingSession[];
  current: SpeakingSessionDetail | null;
  /** The learner's turn while the teacher answers it. */
  pendingTurn: string | null;
  busy: Busy;
  loadSessions(): Promise<void>;
  open(id: string): Promise<void>;
  close(): void;
  start(mode: string, scenario: string): Promise<void>;
  /** Answers whether the learner's turn was kept (even when the teacher could not answer it). */
  send(text: string, recording: TurnRecording | null): Promise<boolean>;
  end(): Promise<void>;
  rename(id: string, title: string): Promise<void>;
  remove(id: string): Promise<void>;
  addSuggestion(suggestion: SpeakingSuggestion): Promise<void>;
}

/** Runs a turn or an assessment, like `attempt`; a later turn or assessment that succeeds takes
 *  the failure notices away: they no longer tell what happened. */
const conversationStep = attemptUntilSuccess();

function summaryOf({ messages: _m, errors: _e, suggestions: _s, ...session }: SpeakingSessionDetail): SpeakingSession {
  return session;
}

export const useStudio = create<StudioState>((set, get) => {
  const showDetail = (detail: SpeakingSessionDetail) =>
    set((state) => ({
      current: detail,
      sessions: state.sessions.some((s) => s.id === detail.id)
        ? state.sessions.map((s) => (s.id === detail.id ? summaryOf(detail) : s))
        : [summaryOf(detail), ...state.sessions],
    }));

  return {
    sessions: [],
    current: null,
    pendingTurn: null,
    busy: null,
    loadSessions: async () => {
      const sessions = await attempt(() => speaking.list(100), () => void get().loadSessions());
      if (sessions) set({ sessions });
    },
    open: async (id) => {
      const detail = await attempt(() => speaking.get(id));
      if (detail) showDetail(detail);
    },
    close: () => set({ current: null }),
    start: async (mode, scenario) => {
      set({ busy: "start" });
      const session = await attempt(() => speaking.start(mode, scenario.trim() || null));
      set({ busy: null });
      if (session) showDetail({ ...session, messages: [], errors: [], suggestions: [] });
    },
    send: async (text, recording) => {
      const session = get().current;
      if (!session) return false;
      set({ busy: "send", pendingTurn: text });
      await conversationStep(() => speaking.send(session.id, text, recording?.base64 ?? null, recording?.mimeType ?? null));
      // The stored conversation is the truth: the learner's turn stays stored when only the
      // teacher's answer failed (no key, no connection).
      const detail = await attempt(() => speaking.get(session.id));
      set({ busy: null, pendingTurn: null });
      if (!detail) return false;
      showDetail(detail);
      return detail.messages.length > session.messages.length;
    },
    end: async () => {
      const session = get().current;
      if (!session) return;
      set({ busy: "end" });
      const detail = await conversationStep(() => speaking.end(session.id), () => void get().end());
      set({ busy: null });
      if (detail) showDetail(detail);
    },
    rename: async (id, title) => {
      if ((await attempt(() => speaking.rename(id, title))) === undefined) return;
      const stored = title.trim() || null;
      set((state) => ({
        sessions: state.sessions.map((s) => (s.id === id ? { ...s, title: stored } : s)),
        current: state.current?.id === id ? { ...state.current, title: stored } : state.current,
      }));
    },
    remove: async (id) => {
      if ((await attempt(() => speaking.remove(id))) === undefined) return;
      set((state) => ({
        sessions: state.sessions.filter((s) => s.id !== id),
        current: state.current?.id === id ? null : state.current,
      }));
      notify(t("studio.deleted"));
    },
    addSuggestion: async (suggestion) => {
      try {
        await saveWord({
          word: suggestion.word,
          example: suggestion.example ?? undefined,
          personalNote: suggestion.reasonUz ?? undefined,
        });
      } catch (reason) {
        // A word already in the notebook counts as taken.
        if (failureOf(reason).code !== "DUPLICATE") {
          reportFailure(reason);
          return;
        }
      }
      if ((await attempt(() => speaking.markSuggestionAdded(suggestion.id))) === undefined) return;
      set((state) => ({
        current: state.current && {
          ...state.current,
          suggestions: state.current.suggestions.map((s) => (s.id === suggestion.id ? { ...s, added: true } : s)),
        },
      }));
      notify(t("studio.addedNotice", { word: suggestion.word }));
    },
  };
});
