import { describe, expect, it } from "vitest";
import { enterFloating, leaveFloating, type RememberedWindow } from "../src/lib/floating";

/** A window that answers the queries with fixed values and records every command in order. */
function fakeWindow(state: { maximized: boolean; decorated: boolean; alwaysOnTop: boolean }, scaleFactor: number) {
  const calls: [string, unknown?][] = [];
  const record = (name: string) => async (value?: unknown) => {
    calls.push(value === undefined ? [name] : [name, value]);
    return null;
  };
  return {
    calls,
    win: {
      innerSize: async () => ({ width: 2560, height: 1680 }),
      outerPosition: async () => ({ x: 320, y: 200 }),
      isMaximized: async () => state.maximized,
      isDecorated: async () => state.decorated,
      isAlwaysOnTop: async () => state.alwaysOnTop,
      currentMonitor: async () => ({
        name: "eDP-1",
        size: { width: 3840, height: 2160 },
        position: { x: 1920, y: 0 },
        workArea: { position: { x: 1920, y: 64 }, size: { width: 3840, height: 2096 } },
        scaleFactor,
      }),
      unmaximize: record("unmaximize"),
      maximize: record("maximize"),
      setMinSize: record("setMinSize"),
      setDecorations: record("setDecorations"),
      setSize: record("setSize"),
      setAlwaysOnTop: record("setAlwaysOnTop"),
      setPosition: record("setPosition"),
      setFocus: record("setFocus"),
    },
  };
}

describe("floating writing mode", () => {
  it("remembers the window, then shrinks it into the work area's bottom-right corner", async () => {
    const { win, calls } = fakeWindow({ maximized: true, decorated: false, alwaysOnTop: false }, 2);
    const remembered = await enterFloating(win as never);
    expect(remembered).toEqual({
      size: { width: 2560, height: 1680 },
      position: { x: 320, y: 200 },
      maximized: true,
      decorated: false,
      alwaysOnTop: false,
    });
    // The margin is 24 pixels times the scale factor 2.
    expect(calls).toEqual([
      ["unmaximize"],
      ["setMinSize", { width: 340, height: 280 }],
      ["setDecorations", false],
      ["setSize", { width: 460, height: 420 }],
      ["setAlwaysOnTop", true],
      ["setPosition", { x: 1920 + 3840 - 460 - 48, y: 64 + 2096 - 420 - 48 }],
      ["setFocus"],
    ]);
  });

  it.each([
    {
      name: "a maximised window is maximised again",
      remembered: { size: { width: 1280, height: 840 }, position: { x: 10, y: 20 }, maximized: true, decorated: false, alwaysOnTop: false },
      tail: [["maximize"], ["setFocus"]],
    },
    {
      name: "a window that was not maximised keeps its size and place",
      remembered: { size: { width: 1280, height: 840 }, position: { x: 10, y: 20 }, maximized: false, decorated: true, alwaysOnTop: true },
      tail: [["setFocus"]],
    },
  ] satisfies { name: string; remembered: RememberedWindow; tail: [string][] }[])("leaving restores everything: $name", async ({ remembered, tail }) => {
    const { win, calls } = fakeWindow({ maximized: false, decorated: false, alwaysOnTop: true }, 1);
    await leaveFloating(win as never, remembered);
    expect(calls).toEqual([
      ["setAlwaysOnTop", remembered.alwaysOnTop],
      ["setDecorations", remembered.decorated],
      ["setMinSize", { width: 880, height: 560 }],
      ["setSize", remembered.size],
      ["setPosition", remembered.position],
      ...tail,
    ]);
  });
});
