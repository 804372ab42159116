// @vitest-environment happy-dom
// A word typed in the editor and not saved yet is asked about whichever way the learner leaves
// it: another screen (the sidebar, the account button, the search, a review started from the
// notebook, from the notebook or from the review's own editor), another word, Escape, the editor's
// close button or the window's. Keep editing keeps everything and gives the focus back to the
// field that was being typed in; only Discard changes goes on.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

window.__TESSAVOL__ = { invoke: async () => null, listen: () => () => undefined };
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useNav } = await import("../../src/stores/nav");
const { useVocabulary } = await import("../../src/stores/vocabulary");
const { WordEditor } = await import("../../src/screens/vocabulary/WordEditor");
const { closeWindow } = await import("../../src/lib/closeWindow");

let root: Root;
let page: HTMLElement;

const field = (label: string) => page.querySelector<HTMLInputElement | HTMLTextAreaElement>(`.word-editor [aria-label="${label}"]`)!;
const values = () => ["Word or phrase", "Translation", "Personal note"].map((label) => field(label).value);
const question = () => page.querySelector(".word-editor__confirm");
const button = (text: string) => [...page.querySelectorAll("button")].find((b) => b.textContent === text)!;

/** Types as the learner does: the field has the focus and takes the text. */
function typeInto(label: string, text: string) {
  const element = field(label);
  element.focus();
  const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value")!.set!;
  setValue.call(element, text);
  element.dispatchEvent(new Event("input", { bubbles: true }));
}

/** Runs a step and lets the page settle; a screen change waiting for the learner's answer is not
 *  waited for. */
async function settle(step: () => unknown) {
  await act(async () => {
    step();
  });
}

beforeEach(async () => {
  useNav.setState({ screen: "vocabulary", searchOpen: false, focusWordId: null, reviewRequest: null });
  useVocabulary.setState({ editing: { kind: "new" }, dirty: false, pending: undefined });
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await settle(() => root.render(<WordEditor editing={{ kind: "new" }} />));
});
afterEach(async () => {
  await settle(() => root.unmount());
  page.remove();
});

async function typeNewWord() {
  await settle(() => {
    typeInto("Word or phrase", "breakwater");
    typeInto("Translation", "damba");
    typeInto("Personal note", "the wall the waves break on");
  });
}

const SCREEN_CHANGES: [string, () => unknown][] = [
  ["the sidebar", () => useNav.getState().go("notes")],
  ["the account button", () => useNav.getState().go("account")],
  ["a review started from the notebook", () => useNav.getState().startReview({ mode: "practice", scope: { kind: "selected", wordIds: ["w-1"] } })],
  ["a note chosen in the search", () => {
    useNav.setState({ searchOpen: true });
    return useNav.getState().go("notes");
  }],
];

describe("another screen, with a word not saved yet", () => {
  it.each(SCREEN_CHANGES)("%s asks first, with Keep editing focused; Keep editing stays, every field as typed", async (_, leave) => {
    await typeNewWord();
    await settle(leave);
    expect(question()?.textContent).toContain("Leave the new word without saving your changes?");
    expect(document.activeElement?.textContent).toBe("Keep editing");
    expect(useNav.getState()).toMatchObject({ screen: "vocabulary", searchOpen: false });

    await settle(() => button("Keep editing").click());
    expect(question()).toBeNull();
    expect(useNav.getState()).toMatchObject({ screen: "vocabulary", reviewRequest: null });
    expect(values()).toEqual(["breakwater", "damba", "the wall the waves break on"]);
  });

  it.each(SCREEN_CHANGES)("%s goes on after Discard changes", async (_, leave) => {
    await typeNewWord();
    await settle(leave);
    await settle(() => button("Discard changes").click());
    expect(useNav.getState().screen).not.toBe("vocabulary");
  });

  it("goes at once when nothing is unsaved", async () => {
    await settle(() => useNav.getState().go("notes"));
    expect(question()).toBeNull();
    expect(useNav.getState().screen).toBe("notes");
  });

  it("a word opened from the search while the review's own editor holds changes asks too, and Discard opens it", async () => {
    useNav.setState({ screen: "review" });
    await typeNewWord();
    await settle(() => useNav.getState().openWord("w-7"));
    expect(useNav.getState().screen).toBe("review");
    await settle(() => button("Discard changes").click());
    expect(useNav.getState()).toMatchObject({ screen: "vocabulary", focusWordId: "w-7" });
  });

  it("a second screen asked for while the question shows is the one Discard goes to", async () => {
    await typeNewWord();
    await settle(() => useNav.getState().go("notes"));
    await settle(() => useNav.getState().go("backup"));
    await settle(() => button("Discard changes").click());
    expect(useNav.getState().screen).toBe("backup");
  });
});

describe("Keep editing gives the focus back to the field that was being typed in", () => {
  it.each<[string, () => unknown]>([
    ["Escape", () => field("Translation").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))],
    ["the editor's close button", () => page.querySelector<HTMLButtonElement>('[aria-label="Close editor"]')!.click()],
    ["another word", () => useVocabulary.getState().edit({ kind: "word", id: "w-2" })],
    ["the sidebar", () => useNav.getState().go("dashboard")],
    ["the window's close button", () => void closeWindow()],
  ])("after %s", async (_, leave) => {
    await settle(() => {
      typeInto("Word or phrase", "breakwater");
      typeInto("Translation", "dam");
    });
    await settle(leave);
    expect(document.activeElement?.textContent).toBe("Keep editing");
    await settle(() => button("Keep editing").click());
    expect(document.activeElement).toBe(field("Translation"));
    expect(values()).toEqual(["breakwater", "dam", ""]);
  });
});
