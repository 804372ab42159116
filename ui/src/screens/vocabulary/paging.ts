// The notebook list is one long virtual list whose rows arrive in fixed-size pages, fetched when
// they come into view; these are the sums behind it.

export const PAGE_SIZE = 100;
/** The native side lowers any offset above this to it, so later rows can't be asked for. */
export const MAX_OFFSET = 1_000_000;
/** How many pages stay cached around the visible ones before far pages are dropped. */
export const KEEP_PAGES = 24;

/** Rows the list can show: every matching row, up to the last page an offset can still reach. */
export function reachableRows(total: number, pageSize = PAGE_SIZE): number {
  const lastPage = Math.floor(MAX_OFFSET / pageSize);
  return Math.max(0, Math.min(total, (lastPage + 1) * pageSize));
}

export function pageOf(index: number, pageSize = PAGE_SIZE): number {
  return Math.floor(index / pageSize);
}

/** The pages that hold rows first..last (inclusive), limited to the rows that exist. */
export function pagesForRange(first: number, last: number, rows: number, pageSize = PAGE_SIZE): number[] {
  if (rows <= 0 || last < first) return [];
  const from = pageOf(Math.max(0, first), pageSize);
  const to = pageOf(Math.min(rows - 1, Math.max(0, last)), pageSize);
  const pages: number[] = [];
  for (let page = from; page <= to; page++) pages.push(page);
  return pages;
}

export function sliceOf(page: number, pageSize = PAGE_SIZE): { limit: number; offset: number } {
  return { limit: pageSize, offset: page * pageSize };
}

/** The cached pages to drop: when more than `keep` are held, those farthest from the visible
 *  pages go first until `keep` remain. */
export function pagesToDrop(cached: number[], visibleFrom: number, visibleTo: number, keep = KEEP_PAGES): number[] {
  if (cached.length <= keep) return [];
  const distance = (page: number) => (page < visibleFrom ? visibleFrom - page : page > visibleTo ? page - visibleTo : 0);
  return [...cached]
    .sort((a, b) => distance(b) - distance(a) || b - a)
    .slice(0, cached.length - keep)
    .filter((page) => distance(page) > 0);
}

/** The row at `index` when its page is cached. */
export function rowAt<T>(pages: ReadonlyMap<number, readonly T[]>, index: number, pageSize = PAGE_SIZE): T | undefined {
  return pages.get(pageOf(index, pageSize))?.[index % pageSize];
}
