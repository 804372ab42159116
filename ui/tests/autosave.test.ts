import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { autosave } from "../src/lib/autosave";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

type Step = [at: number, what: "change" | "flush"];

/** A field that gains a character at every change; answers each save as [when, characters held]. */
function run(delayMs: number, steps: Step[]): [number, number][] {
  let text = "";
  const saves: [number, number][] = [];
  const field = autosave(() => saves.push([Date.now(), text.length]), delayMs);
  const start = Date.now();
  let now = 0;
  for (const [at, what] of steps) {
    vi.advanceTimersByTime(at - now);
    now = at;
    if (what === "change") {
      text += "x";
      field.changed();
    } else {
      field.flush();
    }
  }
  vi.advanceTimersByTime(10 * delayMs);
  return saves.map(([when, held]) => [when - start, held]);
}

/** Changes every `everyMs` from 0 to `untilMs`. */
function steady(everyMs: number, untilMs: number): Step[] {
  return Array.from({ length: Math.floor(untilMs / everyMs) + 1 }, (_, i): Step => [i * everyMs, "change"]);
}

describe("a field that saves itself", () => {
  it.each<{ name: string; delay: number; steps: Step[]; saves: [number, number][] }>([
    {
      name: "steady changes every 0.6 s for 15 s with a delay of 1 s are saved every 1.2 s, two changes at a time",
      delay: 1000,
      steps: steady(600, 15000),
      saves: [...Array.from({ length: 12 }, (_, k): [number, number] => [1000 + 1200 * k, 2 * (k + 1)]), [15400, 26]],
    },
    { name: "one change, then a pause: one save a delay later", delay: 1000, steps: [[0, "change"]], saves: [[1000, 1]] },
    {
      name: "a short burst, then a pause: one save with the whole burst",
      delay: 1000,
      steps: [[0, "change"], [200, "change"], [400, "change"]],
      saves: [[1000, 3]],
    },
    {
      name: "two bursts with a pause between: one save each",
      delay: 1000,
      steps: [[0, "change"], [300, "change"], [5000, "change"], [5300, "change"]],
      saves: [[1000, 2], [6000, 4]],
    },
    {
      name: "a flush saves what waits at once, and the delay starts again with the next change",
      delay: 1000,
      steps: [[0, "change"], [300, "change"], [500, "flush"], [700, "change"]],
      saves: [[500, 2], [1700, 3]],
    },
    {
      name: "a flush with nothing waiting saves nothing",
      delay: 1000,
      steps: [[0, "change"], [2000, "flush"], [2500, "flush"]],
      saves: [[1000, 1]],
    },
    {
      name: "the longest delay: typing every 2 s for 12 s is saved every 10 s",
      delay: 10000,
      steps: steady(2000, 12000),
      saves: [[10000, 5], [20000, 7]],
    },
  ])("$name", ({ delay, steps, saves }) => {
    expect(run(delay, steps)).toEqual(saves);
  });

  it.each([
    { every: 100, delay: 300 },
    { every: 300, delay: 1000 },
    { every: 600, delay: 1000 },
    { every: 900, delay: 1000 },
    { every: 1500, delay: 1000 },
    { every: 700, delay: 10000 },
  ])("changes every $every ms with a delay of $delay ms each reach a save within one delay", ({ every, delay }) => {
    const steps = steady(every, 20000);
    const saves = run(delay, steps);
    steps.forEach(([at], i) => {
      const first = saves.find(([, held]) => held > i);
      expect(first, `change ${i} at ${at} ms`).toBeDefined();
      expect(first![0] - at).toBeLessThanOrEqual(delay);
    });
    expect(saves.at(-1)![1]).toBe(steps.length);
  });
});
