import { describe, expect, it } from "vitest";
import { oneAtATime } from "../src/lib/oneAtATime";

describe("writes go out one at a time", () => {
  it("a later write starts only after an earlier, slower one has settled, even a failed one", async () => {
    const inTurn = oneAtATime();
    const events: string[] = [];
    let finishFirst: () => void = () => {};
    const first = inTurn(
      () =>
        new Promise<void>((_, reject) => {
          events.push("first starts");
          finishFirst = () => {
            events.push("first fails");
            reject(new Error("disk full"));
          };
        }),
    );
    const second = inTurn(async () => {
      events.push("second starts");
      return "saved";
    });
    await Promise.resolve();
    expect(events).toEqual(["first starts"]);
    finishFirst();
    await expect(first).rejects.toThrow("disk full");
    await expect(second).resolves.toBe("saved");
    expect(events).toEqual(["first starts", "first fails", "second starts"]);
  });
});
