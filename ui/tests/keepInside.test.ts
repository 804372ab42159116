import { describe, expect, it } from "vitest";
import { keepInside } from "../src/lib/keepInside";

const window = { width: 900, height: 650 };
const menu = { width: 160, height: 120 };

describe("a popover opened at a point stays inside the window", () => {
  it.each([
    { why: "room enough: at the point", point: { x: 300, y: 200 }, place: { left: 300, top: 200 } },
    { why: "near the right edge: moved back left", point: { x: 745, y: 200 }, place: { left: 732, top: 200 } },
    { why: "at the very right edge", point: { x: 899, y: 200 }, place: { left: 732, top: 200 } },
    { why: "near the bottom edge: moved up", point: { x: 300, y: 600 }, place: { left: 300, top: 522 } },
    { why: "in the bottom-right corner", point: { x: 890, y: 640 }, place: { left: 732, top: 522 } },
    { why: "exactly fitting with its margin", point: { x: 732, y: 522 }, place: { left: 732, top: 522 } },
  ])("$why", ({ point, place }) => {
    expect(keepInside(point, menu, window)).toEqual(place);
  });

  it("a popover wider than the window starts at the left margin", () => {
    expect(keepInside({ x: 400, y: 10 }, { width: 1000, height: 40 }, window)).toEqual({ left: 8, top: 10 });
  });
});
