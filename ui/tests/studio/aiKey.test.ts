import { describe, expect, it } from "vitest";
import { maskKey } from "../../src/screens/studio/aiKey";

describe("a stored AI key is never shown in full", () => {
  it.each([
    { name: "no key", key: null, shown: null },
    { name: "blank key", key: "   ", shown: null },
    { name: "a real key shows its last four", key: "AIzaSyA-1234567890abcdWXYZ", shown: "••••••••WXYZ" },
    { name: "a short key shows nothing of itself", key: "abc123", shown: "••••••••" },
  ])("$name", ({ key, shown }) => {
    expect(maskKey(key)).toBe(shown);
  });
  it("never contains the beginning of the key", () => {
    expect(maskKey("AIzaSyA-1234567890abcdWXYZ")).not.toContain("AIza");
  });
});
