import { describe, expect, it } from "vitest";
import { DEFAULT_FILTER, isNarrowed, toVocabularyFilter, type NotebookFilter } from "../../src/screens/vocabulary/filter";

const slice = { limit: 100, offset: 300 };
const with_ = (change: Partial<NotebookFilter>): NotebookFilter => ({ ...DEFAULT_FILTER, ...change });

describe("the notebook's filter as the listing filter", () => {
  it.each([
    { name: "nothing set sends only the order and the slice", filter: DEFAULT_FILTER, sent: { sort: "recentlyAdded", limit: 100, offset: 300 } },
    { name: "a search is sent trimmed", filter: with_({ query: "  cat " }), sent: { query: "cat", sort: "recentlyAdded", limit: 100, offset: 300 } },
    { name: "a search of blanks is not sent", filter: with_({ query: "   " }), sent: { sort: "recentlyAdded", limit: 100, offset: 300 } },
    {
      name: "status, favourites, due and study-ready",
      filter: with_({ status: "learned", favoritesOnly: true, dueOnly: true, studyReady: true }),
      sent: { status: "learned", favoritesOnly: true, dueOnly: true, studyReady: true, sort: "recentlyAdded", limit: 100, offset: 300 },
    },
    {
      name: "a group scope sends its id",
      filter: with_({ scope: { kind: "group", id: "g1" } }),
      sent: { groupId: "g1", sort: "recentlyAdded", limit: 100, offset: 300 },
    },
    {
      name: "the ungrouped scope sends ungroupedOnly and no group",
      filter: with_({ scope: { kind: "ungrouped" } }),
      sent: { ungroupedOnly: true, sort: "recentlyAdded", limit: 100, offset: 300 },
    },
    {
      name: "tags are sent once each, in the order picked",
      filter: with_({ tagIds: ["t2", "t1", "t2"] }),
      sent: { tagIds: ["t2", "t1"], sort: "recentlyAdded", limit: 100, offset: 300 },
    },
    {
      name: "a source note sends its id, not its title",
      filter: with_({ sourceNote: { id: "n7", title: "Lesson 7" }, sort: "dueSoonest" }),
      sent: { sourceNoteId: "n7", sort: "dueSoonest", limit: 100, offset: 300 },
    },
  ])("$name", ({ filter, sent }) => {
    expect(toVocabularyFilter(filter, slice)).toStrictEqual(sent);
  });

  it("keys follow the listing filter's declared order", () => {
    const every = with_({
      query: "run", status: "new", favoritesOnly: true, tagIds: ["a"], sourceNote: { id: "n", title: "" },
      dueOnly: true, studyReady: true, scope: { kind: "group", id: "g" }, sort: "alphabetical",
    });
    expect(Object.keys(toVocabularyFilter(every, slice))).toEqual([
      "query", "status", "favoritesOnly", "tagIds", "sourceNoteId", "dueOnly", "studyReady", "groupId", "sort", "limit", "offset",
    ]);
  });
});

describe("whether the list is narrowed beyond its scope", () => {
  it.each([
    { change: {}, narrowed: false },
    { change: { scope: { kind: "group", id: "g" } as const, sort: "alphabetical" as const }, narrowed: false },
    { change: { query: " " }, narrowed: false },
    { change: { query: "a" }, narrowed: true },
    { change: { tagIds: ["t"] }, narrowed: true },
    { change: { studyReady: true }, narrowed: true },
    { change: { sourceNote: { id: "n", title: "t" } }, narrowed: true },
  ])("$change is narrowed: $narrowed", ({ change, narrowed }) => {
    expect(isNarrowed(with_(change))).toBe(narrowed);
  });
});
