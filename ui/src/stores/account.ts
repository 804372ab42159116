// The learner's Varnu account: its state, sign-in and sign-out, the expired-session rule, and the
// quiet community contribution after look-ups.
import { create } from "zustand";
import { t } from "../i18n";
import { auth, community } from "../ipc/commands";
import { observeCommands } from "../ipc/client";
import type { AuthUser } from "../ipc/types";
import {
  accountAfter,
  INITIAL_ACCOUNT,
  isSessionExpired,
  mayContribute,
  type AccountEvent,
  type AccountView,
} from "../screens/account/accountState";
import { pendingSaves } from "./notes";
import { useNotices } from "./notices";
import { useSettings } from "./settings";

/** Shown once after the page reloads on the other notebook. */
const SWITCH_NOTICE_KEY = "varnu.account.switchNotice";
/** Look-ups come in bursts; the contribution waits for the burst to end. */
const CONTRIBUTE_DELAY_MS = 20_000;

interface AccountState extends AccountView {
  apply(event: AccountEvent): void;
  check(): Promise<void>;
  /** Runs a sign-in step; on success the page reloads on the account's own notebook. */
  signIn(step: () => Promise<AuthUser>): Promise<void>;
  signOut(): Promise<void>;
}

// Signing in or out swaps the database under every screen, so the page starts afresh on the
// other notebook; what was typed is saved to the notebook it was typed in first.
function reopenOn(noticeKey: "welcome" | "goodbye") {
  sessionStorage.setItem(SWITCH_NOTICE_KEY, noticeKey);
  window.location.reload();
}

export const useAccount = create<AccountState>((set, get) => ({
  ...INITIAL_ACCOUNT,
  apply: (event) => set((state) => accountAfter({ phase: state.phase, user: state.user }, event)),
  check: async () => {
    try {
      get().apply({ type: "status", status: await auth.status() });
    } catch {
      get().apply({ type: "statusFailed" });
    }
    const switched = sessionStorage.getItem(SWITCH_NOTICE_KEY);
    if (switched === "welcome" || switched === "goodbye") {
      sessionStorage.removeItem(SWITCH_NOTICE_KEY);
      useNotices.getState().push({ kind: "info", message: t(switched === "welcome" ? "account.welcome" : "account.goodbye") });
    }
    scheduleContribution(3000);
  },
  signIn: async (step) => {
    await pendingSaves();
    const user = await step();
    get().apply({ type: "signedIn", user });
    reopenOn("welcome");
  },
  signOut: async () => {
    await pendingSaves();
    await auth.logout();
    get().apply({ type: "signedOut" });
    reopenOn("goodbye");
  },
}));

let contributionTimer: ReturnType<typeof setTimeout> | undefined;

function scheduleContribution(delayMs = CONTRIBUTE_DELAY_MS) {
  clearTimeout(contributionTimer);
  contributionTimer = setTimeout(() => {
    const account = useAccount.getState();
    if (!mayContribute(account, useSettings.getState().settings?.contributeVocabulary)) return;
    // Nothing waits on it and a failure changes nothing for the learner; an expired session is
    // still noticed by the command watch below.
    community.contribute().catch(() => undefined);
  }, delayMs);
}

/** Follows every command: an expired session signs the learner out visibly, a finished look-up
 *  queues a contribution. Answers the function that stops the watch. */
export function watchAccount(): () => void {
  return observeCommands((name, failure) => {
    if (failure && isSessionExpired(failure)) {
      if (useAccount.getState().phase !== "expired") {
        useAccount.getState().apply({ type: "expired" });
        useNotices.getState().push({ kind: "failure", message: t("account.expiredNotice") });
      }
    } else if (!failure && name === "dictionary_lookup") {
      scheduleContribution();
    }
  });
}
