import { beforeEach, describe, expect, it } from "vitest";
import { useNav } from "../src/stores/nav";
import { notify, useNotices } from "../src/stores/notices";

const shown = () => useNotices.getState().notices.map((n) => [n.message, n.screen]);

describe("a notice belongs to the screen it was raised on", () => {
  beforeEach(() => {
    useNav.setState({ screen: "dashboard", searchOpen: false });
    useNotices.setState({ notices: [] });
  });

  it("goes when the learner moves to another screen", () => {
    useNav.getState().go("review");
    notify("AI review is not set up");
    expect(shown()).toEqual([["AI review is not set up", "review"]]);
    useNav.getState().go("studio");
    expect(shown()).toEqual([]);
  });

  it("goes also when a word is opened in the notebook or a review is started from elsewhere", () => {
    useNav.getState().go("backup");
    notify("You are offline");
    useNav.getState().openWord("w-1");
    expect(shown()).toEqual([]);
    notify("Saved");
    useNav.getState().startReview({ mode: "scheduled" });
    expect(shown()).toEqual([]);
  });

  it("stays while the screen stays, and one raised on the new screen is kept", () => {
    useNav.getState().go("notes");
    notify("Copied");
    useNav.getState().setSearchOpen(true);
    useNav.getState().go("notes");
    expect(shown()).toEqual([["Copied", "notes"]]);
    useNav.getState().go("vocabulary");
    notify("Word deleted");
    expect(shown()).toEqual([["Word deleted", "vocabulary"]]);
  });
});
