// Where a popover opened at a point is drawn so that all of it stays inside the window.

export interface Point {
  x: number;
  y: number;
}
export interface Size {
  width: number;
  height: number;
}

/** The top-left corner for a box of `size` opened at `point`: at the point where it fits, else
 *  moved back so it ends `margin` inside the window's right and bottom edges, and never before
 *  `margin` from its left and top edges. */
export function keepInside(point: Point, size: Size, window: Size, margin = 8): { left: number; top: number } {
  const place = (at: number, length: number, room: number) => Math.max(Math.min(at, room - length - margin), margin);
  return { left: place(point.x, size.width, window.width), top: place(point.y, size.height, window.height) };
}
