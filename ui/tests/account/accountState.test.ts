import { describe, expect, it } from "vitest";
import type { AuthUser } from "../../src/ipc/types";
import {
  accountAfter,
  accountName,
  formProblem,
  INITIAL_ACCOUNT,
  isSessionExpired,
  mayContribute,
  type AccountView,
} from "../../src/screens/account/accountState";

const ada: AuthUser = { id: "u1", email: "ada@example.com", displayName: "Ada" };
const signedIn: AccountView = { phase: "signedIn", user: ada };
const signedOut: AccountView = { phase: "signedOut", user: null };
const expired: AccountView = { phase: "expired", user: null };

describe("the account state follows what the native side reports", () => {
  it.each([
    { name: "a confirmed session signs in", from: INITIAL_ACCOUNT, event: { type: "status", status: { authenticated: true, user: ada } }, to: signedIn },
    { name: "an unconfirmed session (offline) stays signed in without a profile", from: INITIAL_ACCOUNT, event: { type: "status", status: { authenticated: true, user: null } }, to: { phase: "signedIn", user: null } },
    { name: "no session is signed out", from: INITIAL_ACCOUNT, event: { type: "status", status: { authenticated: false, user: null } }, to: signedOut },
    { name: "an expired session keeps saying so when checked again", from: expired, event: { type: "status", status: { authenticated: false, user: null } }, to: expired },
    { name: "a failed first check leaves the workspace usable signed out", from: INITIAL_ACCOUNT, event: { type: "statusFailed" }, to: signedOut },
    { name: "a failed later check changes nothing", from: signedIn, event: { type: "statusFailed" }, to: signedIn },
    { name: "signing in from an expired session", from: expired, event: { type: "signedIn", user: ada }, to: signedIn },
    { name: "signing out", from: signedIn, event: { type: "signedOut" }, to: signedOut },
    { name: "a refused session expires", from: signedIn, event: { type: "expired" }, to: expired },
  ] as const)("$name", ({ from, event, to }) => {
    expect(accountAfter(from, event)).toEqual(to);
  });
});

describe("an expired session is told apart from other refusals", () => {
  it.each([
    { failure: { code: "VALIDATION", message: "Your session has expired. Please sign in again.", transient: false }, expired: true },
    { failure: { code: "VALIDATION", message: "You are not signed in.", transient: false }, expired: false },
    { failure: { code: "INTERNAL", message: "Your session has expired. Please sign in again.", transient: false }, expired: false },
  ] as const)("$failure.code $failure.message", ({ failure, expired: result }) => {
    expect(isSessionExpired(failure)).toBe(result);
  });
});

describe("what the title bar shows and when meanings are shared", () => {
  it("shows the display name, else the e-mail", () => {
    expect(accountName(signedIn)).toBe("Ada");
    expect(accountName({ phase: "signedIn", user: { ...ada, displayName: "  " } })).toBe("ada@example.com");
    expect(accountName(signedOut)).toBeNull();
  });
  it.each([
    { view: signedIn, setting: true, shares: true },
    { view: signedIn, setting: false, shares: false },
    { view: signedIn, setting: undefined, shares: false },
    { view: signedOut, setting: true, shares: false },
    { view: expired, setting: true, shares: false },
  ])("$view.phase with the setting $setting shares: $shares", ({ view, setting, shares }) => {
    expect(mayContribute(view, setting)).toBe(shares);
  });
});

describe("the page's own check of the account form", () => {
  it.each([
    { email: "", password: "secret", signUp: false, problem: "error.emailInvalid" },
    { email: "ada", password: "secret", signUp: false, problem: "error.emailInvalid" },
    { email: "ada@", password: "secret", signUp: false, problem: "error.emailInvalid" },
    { email: "a da@example.com", password: "secret", signUp: false, problem: "error.emailInvalid" },
    { email: "ada@example.com", password: "", signUp: false, problem: "error.passwordMissing" },
    { email: "", password: "", signUp: true, problem: "error.emailInvalid" },
    { email: "ada@example.com", password: "short", signUp: true, problem: "error.passwordShort" },
    { email: "ada@example.com", password: "short", signUp: false, problem: null },
    { email: " Ada@Example.com ", password: "correct horse", signUp: true, problem: null },
  ])("$email / “$password” (sign-up $signUp): $problem", ({ email, password, signUp, problem }) => {
    expect(formProblem(email, password, signUp)).toBe(problem);
  });
});
