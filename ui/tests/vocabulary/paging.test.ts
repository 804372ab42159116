import { describe, expect, it } from "vitest";
import { pagesForRange, pagesToDrop, reachableRows, rowAt, sliceOf } from "../../src/screens/vocabulary/paging";

describe("paging of the virtual list", () => {
  it.each([
    { first: 0, last: 11, rows: 50_000, pages: [0] },
    { first: 95, last: 108, rows: 50_000, pages: [0, 1] },
    { first: 24_990, last: 25_010, rows: 50_000, pages: [249, 250] },
    { first: 49_990, last: 50_030, rows: 50_000, pages: [499] },
    { first: 0, last: 30, rows: 7, pages: [0] },
    { first: 0, last: 30, rows: 0, pages: [] },
    { first: -5, last: 3, rows: 500, pages: [0] },
  ])("rows $first..$last of $rows lie on pages $pages", ({ first, last, rows, pages }) => {
    expect(pagesForRange(first, last, rows)).toEqual(pages);
  });

  it.each([
    { page: 0, slice: { limit: 100, offset: 0 } },
    { page: 1, slice: { limit: 100, offset: 100 } },
    { page: 499, slice: { limit: 100, offset: 49_900 } },
  ])("page $page is asked for as $slice", ({ page, slice }) => {
    expect(sliceOf(page)).toEqual(slice);
  });

  it.each([
    { total: 0, rows: 0 },
    { total: 50_000, rows: 50_000 },
    { total: 1_000_100, rows: 1_000_100 },
    { total: 3_000_000, rows: 1_000_100 },
  ])("of $total matching words the list can show $rows (offsets stop at 1,000,000)", ({ total, rows }) => {
    expect(reachableRows(total)).toBe(rows);
  });

  it.each([
    { cached: [0, 1, 2], from: 0, to: 0, keep: 24, drop: [] },
    { cached: [0, 1, 2, 3, 4, 5], from: 2, to: 3, keep: 4, drop: [5, 0] },
    { cached: [10, 11, 40, 41, 42], from: 40, to: 41, keep: 3, drop: [10, 11] },
    { cached: [3, 4], from: 3, to: 4, keep: 1, drop: [] },
  ])("with $cached cached, $from..$to visible and $keep kept, pages $drop go", ({ cached, from, to, keep, drop }) => {
    expect(pagesToDrop(cached, from, to, keep)).toEqual(drop);
  });

  it("a row is found on its cached page, and is missing when its page is not cached", () => {
    const pages = new Map([[2, Array.from({ length: 100 }, (_, i) => `row ${200 + i}`)]]);
    expect(rowAt(pages, 257)).toBe("row 257");
    expect(rowAt(pages, 57)).toBeUndefined();
  });
});
