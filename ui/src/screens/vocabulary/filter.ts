// What the notebook shows, as the learner set it, and the listing filter sent for it.
import type { VocabularyFilter, VocabularySort, VocabularyStatus } from "../../ipc/types";
import type { MessageKey } from "../../i18n";

/** Where in the library the list is: every word, the words in no group, or one group. */
export type Scope = { kind: "all" } | { kind: "ungrouped" } | { kind: "group"; id: string };

export interface NotebookFilter {
  query: string;
  status: VocabularyStatus | null;
  favoritesOnly: boolean;
  dueOnly: boolean;
  studyReady: boolean;
  sourceNote: { id: string; title: string } | null;
  scope: Scope;
  tagIds: string[];
  sort: VocabularySort;
}

export const DEFAULT_FILTER: NotebookFilter = {
  query: "",
  status: null,
  favoritesOnly: false,
  dueOnly: false,
  studyReady: false,
  sourceNote: null,
  scope: { kind: "all" },
  tagIds: [],
  sort: "recentlyAdded",
};

export const SORTS: { value: VocabularySort; label: MessageKey }[] = [
  { value: "recentlyAdded", label: "sort.recentlyAdded" },
  { value: "alphabetical", label: "sort.alphabetical" },
  { value: "recentlyUpdated", label: "sort.recentlyUpdated" },
  { value: "dueSoonest", label: "sort.dueSoonest" },
];

export const STATUSES: { value: VocabularyStatus; label: MessageKey }[] = [
  { value: "new", label: "status.new" },
  { value: "learning", label: "status.learning" },
  { value: "difficult", label: "status.difficult" },
  { value: "learned", label: "status.learned" },
];

/** The listing filter for one slice of the list: only the conditions that are on are sent. */
export function toVocabularyFilter(filter: NotebookFilter, slice: { limit: number; offset: number }): VocabularyFilter {
  const sent: VocabularyFilter = {};
  const query = filter.query.trim();
  if (query) sent.query = query;
  if (filter.status) sent.status = filter.status;
  if (filter.favoritesOnly) sent.favoritesOnly = true;
  const tagIds = [...new Set(filter.tagIds)];
  if (tagIds.length > 0) sent.tagIds = tagIds;
  if (filter.sourceNote) sent.sourceNoteId = filter.sourceNote.id;
  if (filter.dueOnly) sent.dueOnly = true;
  if (filter.studyReady) sent.studyReady = true;
  if (filter.scope.kind === "group") sent.groupId = filter.scope.id;
  if (filter.scope.kind === "ungrouped") sent.ungroupedOnly = true;
  sent.sort = filter.sort;
  sent.limit = slice.limit;
  sent.offset = slice.offset;
  return sent;
}

/** Whether anything narrows the list beyond its scope (the empty state then says so). */
export function isNarrowed(filter: NotebookFilter): boolean {
  return (
    filter.query.trim() !== "" ||
    filter.status !== null ||
    filter.favoritesOnly ||
    filter.dueOnly ||
    filter.studyReady ||
    filter.sourceNote !== null ||
    filter.tagIds.length > 0
  );
}

export function sameScope(a: Scope, b: Scope): boolean {
  return a.kind === b.kind && (a.kind !== "group" || (b.kind === "group" && a.id === b.id));
}
