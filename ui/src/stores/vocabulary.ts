// The vocabulary notebook: what the list shows, its pages as they arrive, the selection, the word
// open in the editor, and the library of groups, folders and tags beside it.
import { create } from "zustand";
import { folders, groups, tags, vocabulary } from "../ipc/commands";
import type { Tag, VocabularyFolder, VocabularyGroup, VocabularyInput, VocabularyItem } from "../ipc/types";
import { DEFAULT_FILTER, sameScope, toVocabularyFilter, type NotebookFilter, type Scope } from "../screens/vocabulary/filter";
import { PAGE_SIZE, pageOf, pagesForRange, pagesToDrop, reachableRows, sliceOf } from "../screens/vocabulary/paging";
import { numberText, t, tc, type MessageKey } from "../i18n";
import { askBeforeLeavingScreen } from "./nav";
import { attempt, notify, reportFailure } from "./notices";
import { useSettings } from "./settings";

/** The native side changes at most this many words in one call. */
export const MAX_BULK = 2000;

/** The word in the editor; `note` is a short confirmation its footer shows (e.g. after adding it). */
export type Editing = { kind: "new" } | { kind: "word"; id: string; note?: string } | null;

/** Where the learner asked to go from the editor: another word, the empty form, nothing, or away
 *  from it altogether ("away": another screen, or the window's close). */
type Leaving = Editing | "away";

interface NotebookState {
  filter: NotebookFilter;
  /** Bumped whenever the rows may have changed; answers for an older one are dropped. */
  generation: number;
  /** Matching words, known once the first page of this generation arrived. */
  total: number | null;
  pages: Map<number, VocabularyItem[]>;
  /** The previous generation's pages, shown until fresh ones arrive so the list doesn't blink. */
  stalePages: Map<number, VocabularyItem[]>;
  failed: boolean;
  visible: { first: number; last: number };
  selection: Set<string>;
  editing: Editing;
  /** The editor holds changes that are not saved yet. */
  dirty: boolean;
  /** Where the learner asked to go while the editor was dirty; the editor asks first. */
  pending: Leaving | undefined;
  groups: VocabularyGroup[];
  folders: VocabularyFolder[];
  tags: Tag[];

  setFilter(change: Partial<NotebookFilter>): void;
  /** Opens a part of the library; remembers it as the active group when the settings ask. */
  setScope(scope: Scope): void;
  /** Every word that carries one tag, with no other filter or search (the sort stays). */
  showTag(tagId: string): void;
  showRange(first: number, last: number): void;
  refresh(): void;
  loadLibrary(): Promise<void>;
  /** After a word changed anywhere: fresh rows, counts and tags. */
  changed(): void;
  replaceItem(item: VocabularyItem): void;
  toggleSelected(id: string): void;
  selectRange(fromIndex: number, toIndex: number): void;
  selectAll(): Promise<void>;
  clearSelection(): void;
  /** Opens a word, the empty form, or nothing; waits for a yes first when changes would be lost. */
  edit(editing: Editing): void;
  /** A word opened from elsewhere (search, the dictionary, the dashboard): no selection of an
   *  earlier visit stays beside it. */
  openWord(id: string): void;
  setDirty(dirty: boolean): void;
  /** Answers whether the learner may leave the editor for another screen or out of the program:
   *  true at once when it holds nothing unsaved, otherwise once the learner chose between keeping
   *  the changes and discarding them. */
  mayLeave(): true | Promise<boolean>;
  /** Drops the unsaved changes and goes where the learner asked. */
  discard(): void;
  keepEditing(): void;
  setFavorite(item: VocabularyItem, value: boolean): Promise<void>;
  deleteWords(ids: string[]): Promise<boolean>;
  addToGroup(groupId: string, ids: string[]): Promise<void>;
  moveToGroup(fromGroupId: string, toGroupId: string, ids: string[]): Promise<void>;
  removeFromGroup(groupId: string, ids: string[]): Promise<void>;
  createGroup(name: string): Promise<VocabularyGroup>;
  renameGroup(id: string, name: string): Promise<void>;
  deleteGroup(id: string): Promise<void>;
  fileGroup(id: string, folderId: string | null): Promise<void>;
  createFolder(name: string): Promise<VocabularyFolder>;
  renameFolder(id: string, name: string): Promise<void>;
  deleteFolder(id: string): Promise<void>;
}

const inFlight = new Set<string>();
/** Page requests out at once while scrolling; the rest are asked when scrolling pauses. */
const MAX_IN_FLIGHT = 4;

// The leaving (another screen, the window's close) that waits for the learner's answer about
// unsaved changes; one that is overtaken (the learner asks to go elsewhere, or leaves again) is
// answered no.
let leaveAnswer: ((leave: boolean) => void) | null = null;

function answerLeave(leave: boolean) {
  const answer = leaveAnswer;
  leaveAnswer = null;
  answer?.(leave);
}

export const useVocabulary = create<NotebookState>((set, get) => {
  async function fetchPage(page: number, generation: number) {
    const key = `${generation}:${page}`;
    if (inFlight.has(key)) return;
    inFlight.add(key);
    try {
      const answer = await vocabulary.page(toVocabularyFilter(get().filter, sliceOf(page)));
      if (generation !== get().generation) return;
      set((state) => ({
        pages: new Map(state.pages).set(page, answer.items),
        stalePages: new Map(),
        total: answer.total,
        failed: false,
      }));
      const { first, last } = get().visible;
      // The first answer tells how many rows there are; fetch the rest of what is in view.
      for (const missing of pagesForRange(first, last, reachableRows(answer.total))) {
        if (!get().pages.has(missing)) void fetchPage(missing, generation);
      }
    } catch (reason) {
      if (generation !== get().generation) return;
      set({ failed: true, stalePages: new Map() });
      reportFailure(reason, () => void fetchPage(page, get().generation));
    } finally {
      inFlight.delete(key);
    }
  }

  function restart(change: Partial<NotebookState>) {
    const state = get();
    const generation = state.generation + 1;
    set({ ...change, generation, stalePages: new Map([...state.stalePages, ...state.pages]), pages: new Map(), failed: false });
    const { first, last } = get().visible;
    const rows = get().total === null ? PAGE_SIZE : reachableRows(get().total ?? 0);
    const wanted = pagesForRange(first, last, Math.max(rows, 1));
    for (const page of wanted.length > 0 ? wanted : [0]) void fetchPage(page, generation);
  }

  async function membershipChange(step: () => Promise<{ requested: number; affected: number }>, done: (affected: number) => string) {
    const result = await attempt(step);
    if (!result) return;
    notify(done(result.affected));
    set({ selection: new Set() });
    get().changed();
  }

  return {
    filter: DEFAULT_FILTER,
    generation: 0,
    total: null,
    pages: new Map(),
    stalePages: new Map(),
    failed: false,
    visible: { first: 0, last: 30 },
    selection: new Set(),
    editing: null,
    dirty: false,
    pending: undefined,
    groups: [],
    folders: [],
    tags: [],

    setFilter: (change) => {
      // A new filter starts at the top; until its first page arrives the old rows stay, dimmed.
      const { first, last } = get().visible;
      set({ visible: { first: 0, last: last - first } });
      restart({ filter: { ...get().filter, ...change }, selection: new Set() });
    },

    setScope: (scope) => {
      if (sameScope(scope, get().filter.scope)) return;
      get().setFilter({ scope });
      // Counts may have moved since (words saved while reading, reviews); they are cheap to ask.
      void get().loadLibrary();
      rememberScope(scope);
    },

    showTag: (tagId) => {
      get().setFilter({ ...DEFAULT_FILTER, sort: get().filter.sort, tagIds: [tagId] });
      rememberScope(DEFAULT_FILTER.scope);
    },

    showRange: (first, last) => {
      set({ visible: { first, last } });
      const { total, pages, generation } = get();
      if (total === null) return;
      // The visible pages first, then half a page either side, so steady scrolling finds rows ready.
      const rows = reachableRows(total);
      const wanted = [...new Set([...pagesForRange(first, last, rows), ...pagesForRange(first - PAGE_SIZE / 2, last + PAGE_SIZE / 2, rows)])];
      for (const page of wanted) {
        if (!pages.has(page) && inFlight.size < MAX_IN_FLIGHT) void fetchPage(page, generation);
      }
      const drop = pagesToDrop([...pages.keys()], pageOf(first), pageOf(last));
      if (drop.length > 0) {
        const kept = new Map(get().pages);
        for (const page of drop) kept.delete(page);
        set({ pages: kept });
      }
    },

    refresh: () => restart({}),

    loadLibrary: async () => {
      const loaded = await attempt(() => Promise.all([groups.list(), folders.list(), tags.list()]));
      if (loaded) set({ groups: loaded[0], folders: loaded[1], tags: loaded[2] });
    },

    changed: () => {
      if (get().generation === 0) return;
      get().refresh();
      void get().loadLibrary();
    },

    replaceItem: (item) => {
      const swap = (pages: Map<number, VocabularyItem[]>) =>
        new Map([...pages].map(([page, items]) => [page, items.map((row) => (row.id === item.id ? item : row))]));
      set((state) => ({ pages: swap(state.pages), stalePages: swap(state.stalePages) }));
    },

    toggleSelected: (id) =>
      set((state) => {
        const selection = new Set(state.selection);
        if (!selection.delete(id)) selection.add(id);
        return { selection };
      }),

    selectRange: (fromIndex, toIndex) =>
      set((state) => {
        const selection = new Set(state.selection);
        const [from, to] = fromIndex <= toIndex ? [fromIndex, toIndex] : [toIndex, fromIndex];
        for (let index = from; index <= to && selection.size < MAX_BULK; index++) {
          const row = state.pages.get(pageOf(index))?.[index % PAGE_SIZE];
          if (row) selection.add(row.id);
        }
        return { selection };
      }),

    selectAll: async () => {
      const { filter, total } = get();
      const page = await attempt(() => vocabulary.page(toVocabularyFilter(filter, { limit: MAX_BULK, offset: 0 })));
      if (!page) return;
      set({ selection: new Set(page.items.map((item) => item.id)) });
      if ((total ?? page.total) > MAX_BULK) notify(t("vocab.selectedFirst", { count: numberText(MAX_BULK) }));
    },

    clearSelection: () => set({ selection: new Set() }),

    edit: (editing) => {
      const { dirty, editing: now } = get();
      const same = editing?.kind === now?.kind && (editing?.kind !== "word" || (now?.kind === "word" && now.id === editing.id));
      if (same && editing !== null) return;
      if (dirty) {
        answerLeave(false);
        set({ pending: editing });
      } else {
        set({ editing, pending: undefined });
      }
    },

    openWord: (id) => {
      set({ selection: new Set() });
      get().edit({ kind: "word", id });
    },

    setDirty: (dirty) => set({ dirty }),

    mayLeave: () => {
      if (!get().dirty) return true;
      answerLeave(false);
      return new Promise((answer) => {
        leaveAnswer = answer;
        set({ pending: "away" });
      });
    },

    discard: () => {
      const { pending } = get();
      // The learner leaves the editor as it is: another screen takes its place, or the window
      // closes; should the close fail, its changes are still there, and still asked about.
      if (pending === "away") {
        set({ pending: undefined });
        answerLeave(true);
      } else if (pending !== undefined) {
        set({ editing: pending, pending: undefined, dirty: false });
      }
    },

    keepEditing: () => {
      set({ pending: undefined });
      answerLeave(false);
    },

    setFavorite: async (item, value) => {
      const updated = await attempt(() => vocabulary.setFavorite(item.id, value));
      if (!updated) return;
      get().replaceItem(updated);
      if (get().filter.favoritesOnly) get().refresh();
    },

    deleteWords: async (ids) => {
      const deleted = await attempt(() => (ids.length === 1 ? vocabulary.remove(ids[0]).then(() => 1) : vocabulary.removeMany(ids)));
      if (deleted === undefined) return false;
      notify(tc("vocab.deleted", deleted));
      const editing = get().editing;
      const gone = editing?.kind === "word" && ids.includes(editing.id);
      set({ selection: new Set(), ...(gone ? { editing: null, dirty: false, pending: undefined } : {}) });
      get().changed();
      return true;
    },

    addToGroup: (groupId, ids) =>
      membershipChange(() => groups.addWords(groupId, ids), (affected) => groupText("vocab.addedTo", "vocab.addedToGroup", affected, groupId)),

    moveToGroup: (fromGroupId, toGroupId, ids) =>
      membershipChange(() => groups.moveWords(fromGroupId, toGroupId, ids), (affected) => groupText("vocab.movedTo", "vocab.movedToGroup", affected, toGroupId)),

    removeFromGroup: (groupId, ids) =>
      membershipChange(() => groups.removeWords(groupId, ids), (affected) => groupText("vocab.tookOut", "vocab.tookOutOfGroup", affected, groupId)),

    createGroup: async (name) => {
      const group = await groups.create(name);
      await get().loadLibrary();
      return group;
    },

    renameGroup: async (id, name) => {
      await groups.rename(id, name);
      await get().loadLibrary();
      get().refresh();
    },

    deleteGroup: async (id) => {
      await groups.remove(id);
      const scope = get().filter.scope;
      if (scope.kind === "group" && scope.id === id) get().setScope({ kind: "all" });
      else get().refresh();
      await Promise.all([get().loadLibrary(), useSettings.getState().load()]);
    },

    fileGroup: async (id, folderId) => {
      await groups.setFolder(id, folderId);
      await get().loadLibrary();
    },

    createFolder: async (name) => {
      const folder = await folders.create(name);
      await get().loadLibrary();
      return folder;
    },

    renameFolder: async (id, name) => {
      await folders.rename(id, name);
      await get().loadLibrary();
    },

    deleteFolder: async (id) => {
      await folders.remove(id);
      await get().loadLibrary();
    },
  };
});

askBeforeLeavingScreen(() => useVocabulary.getState().mayLeave());

/** Keeps the part of the library the list shows as the active group, when the settings ask. */
function rememberScope(scope: Scope) {
  const settings = useSettings.getState().settings;
  if (!settings?.rememberVocabularyGroup) return;
  const id = scope.kind === "group" ? scope.id : "";
  if ((settings.activeVocabularyGroupId ?? "") !== id) void useSettings.getState().update({ activeVocabularyGroupId: id });
}

/** What a change to a group's words did: the group by its name, or "the group" when its name is
 *  not at hand. */
function groupText(named: MessageKey, unnamed: MessageKey, affected: number, id: string): string {
  const name = useVocabulary.getState().groups.find((group) => group.id === id)?.name;
  const words = tc("common.words", affected);
  return name ? t(named, { words, group: name }) : t(unnamed, { words });
}

/** Saves a word from anywhere in the interface (reading, notes). Without `noGroup` the native side
 *  also files it into the remembered active group when the settings ask for that. An open
 *  notebook shows it at once. Rejects like the command. */
export async function saveWord(input: VocabularyInput): Promise<VocabularyItem> {
  const item = await vocabulary.save(input);
  useVocabulary.getState().changed();
  return item;
}
