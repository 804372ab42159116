// Where the learner stands with their Varnu account. The workspace works in every state: signed
// out it uses this computer's own notebook, signed in the account's.
import type { IpcError } from "../../ipc/failure";
import type { AuthStatus, AuthUser } from "../../ipc/types";
import type { MessageKey } from "../../i18n";

export type AccountPhase = "checking" | "signedOut" | "signedIn" | "expired";

export interface AccountView {
  phase: AccountPhase;
  /** The account's profile; null while signed in but offline (the session could not be confirmed). */
  user: AuthUser | null;
}

export type AccountEvent =
  | { type: "status"; status: AuthStatus }
  | { type: "statusFailed" }
  | { type: "signedIn"; user: AuthUser }
  | { type: "signedOut" }
  | { type: "expired" };

export const INITIAL_ACCOUNT: AccountView = { phase: "checking", user: null };

export const SESSION_EXPIRED_MESSAGE = "Your session has expired. Please sign in again.";

export function accountAfter(view: AccountView, event: AccountEvent): AccountView {
  switch (event.type) {
    case "status":
      if (event.status.authenticated) return { phase: "signedIn", user: event.status.user };
      // A session that just expired keeps saying so until the learner signs in or out.
      return view.phase === "expired" ? view : { phase: "signedOut", user: null };
    case "statusFailed":
      return view.phase === "checking" ? { phase: "signedOut", user: null } : view;
    case "signedIn":
      return { phase: "signedIn", user: event.user };
    case "signedOut":
      return { phase: "signedOut", user: null };
    case "expired":
      return { phase: "expired", user: null };
  }
}

/** The account server refused the stored session: the native side has already forgotten it. */
export function isSessionExpired(failure: IpcError): boolean {
  return failure.code === "VALIDATION" && failure.message === SESSION_EXPIRED_MESSAGE;
}

/** The name shown for the signed-in learner: display name, else e-mail, else nothing known. */
export function accountName(view: AccountView): string | null {
  if (view.phase !== "signedIn" || !view.user) return null;
  return view.user.displayName.trim() || view.user.email;
}

/** Learned meanings go to the community only from a signed-in learner who allows it. */
export function mayContribute(view: AccountView, contributeVocabulary: boolean | undefined): boolean {
  return view.phase === "signedIn" && contributeVocabulary === true;
}

/** An address with something on both sides of one "@" and no spaces, as a form would accept. */
const EMAIL = /^[^\s@]+@[^\s@]+$/;

/** The page's own check of the sign-in or sign-up form before it is sent, in the order the fields
 *  stand: the text of the first problem, or null when the form may go. The account server checks
 *  again. */
export function formProblem(email: string, password: string, signUp: boolean): MessageKey | null {
  if (!EMAIL.test(email.trim())) return "error.emailInvalid";
  if (password === "") return "error.passwordMissing";
  if (signUp && [...password].length < 8) return "error.passwordShort";
  return null;
}
