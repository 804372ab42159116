import { describe, expect, it } from "vitest";
import { panelPlace } from "../../src/screens/dictionary/placement";

describe("where the dictionary panel goes", () => {
  // Every screen keeps 818 px; the notebook, whose word editor stands beside its list, 905.
  it.each([
    { screen: "notes", width: 880, place: "over" },
    { screen: "notes", width: 900, place: "over" },
    { screen: "notes", width: 1100, place: "over" },
    { screen: "notes", width: 1259, place: "over" },
    { screen: "studio", width: 1260, place: "rail" },
    { screen: "notes", width: 1280, place: "rail" },
    { screen: "notes", width: 1393, place: "rail" },
    { screen: "studio", width: 1394, place: "beside" },
    { screen: "notes", width: 1920, place: "beside" },
    { screen: "vocabulary", width: 1280, place: "over" },
    { screen: "vocabulary", width: 1346, place: "over" },
    { screen: "vocabulary", width: 1347, place: "rail" },
    { screen: "vocabulary", width: 1480, place: "rail" },
    { screen: "vocabulary", width: 1481, place: "beside" },
  ] as const)("$screen at $width px: $place", ({ screen, width, place }) => {
    expect(panelPlace(width, screen)).toBe(place);
  });
});
