// The vocabulary, tag, group and folder commands for the dev stand-in (`npm run dev` only): an
// in-memory notebook that answers in the native shapes. `?words=50000` fills it for scrolling.
import type { IpcError } from "../../ipc/failure";
import type {
  Settings,
  Tag,
  VocabularyFilter,
  VocabularyFolder,
  VocabularyGroup,
  VocabularyInput,
  VocabularyItem,
  VocabularyPatch,
  VocabularyStatus,
} from "../../ipc/types";
import { STATUS_TAGS } from "./draft";

const DAY = 86_400_000;
const now = Date.now();

function fail(code: IpcError["code"], message: string): never {
  throw { code, message, transient: false } satisfies IpcError;
}

const tags: Tag[] = [
  { id: "tag-sys-new", name: "New", color: "#4F5BD5", isSystem: true, createdAt: now - 90 * DAY, usageCount: 0 },
  { id: "tag-sys-difficult", name: "Difficult", color: "#E05252", isSystem: true, createdAt: now - 90 * DAY, usageCount: 0 },
  { id: "tag-sys-important", name: "Important", color: "#F5A524", isSystem: true, createdAt: now - 90 * DAY, usageCount: 0 },
  { id: "tag-sys-learned", name: "Learned", color: "#1F9D6B", isSystem: true, createdAt: now - 90 * DAY, usageCount: 0 },
  { id: "t-ielts", name: "IELTS", color: "#8B5CF6", isSystem: false, createdAt: now - 40 * DAY, usageCount: 0 },
  { id: "t-phrasal", name: "phrasal verb", color: "#0EA5E9", isSystem: false, createdAt: now - 30 * DAY, usageCount: 0 },
  { id: "t-bbc", name: "BBC podcast", color: "#DB2777", isSystem: false, createdAt: now - 20 * DAY, usageCount: 0 },
];
const PALETTE = ["#4F5BD5", "#1F9D6B", "#F5A524", "#E05252", "#8B5CF6", "#0EA5E9", "#DB2777", "#65A30D"];

const SAMPLE_COUNT = 20;
/** How many words the stand-in starts with; with none, it starts without groups and folders too. */
const startWords = Number(new URLSearchParams(location.search).get("words") ?? SAMPLE_COUNT);

const folders: Omit<VocabularyFolder, "groupCount" | "wordCount">[] = startWords === 0 ? [] : [
  { id: "f-exam", name: "Exam preparation", createdAt: now - 30 * DAY, updatedAt: now - 2 * DAY },
];
const groups: Omit<VocabularyGroup, "stats">[] = startWords === 0 ? [] : [
  { id: "g-ielts", name: "IELTS writing", folderId: "f-exam", createdAt: now - 30 * DAY, updatedAt: now - DAY },
  { id: "g-speaking", name: "Speaking part 2", folderId: "f-exam", createdAt: now - 25 * DAY, updatedAt: now - 3 * DAY },
  { id: "g-lighthouse", name: "The Lighthouse Keeper", folderId: null, createdAt: now - 10 * DAY, updatedAt: now - 4 * DAY },
];
const memberships = new Map<string, Set<string>>(groups.map((g) => [g.id, new Set()]));
const wordTags = new Map<string, Set<string>>();

const SAMPLE: [string, string, string, string][] = [
  ["meticulous", "sinchkov", "very careful about small details", "adjective"],
  ["cope with", "bardosh bermoq", "deal effectively with something difficult", "phrasal verb"],
  ["heatwave", "jazirama", "a period of unusually hot weather", "noun"],
  ["adapt", "moslashmoq", "become adjusted to new conditions", "verb"],
  ["solitary", "yolg'iz", "done or existing alone", "adjective"],
  ["ration", "me'yorlamoq", "allow each person only a fixed amount of something", "verb"],
  ["patient", "sabrli", "able to wait without becoming annoyed", "adjective"],
  ["cliff", "qoya", "a steep rock face, especially at the edge of the sea", "noun"],
  ["run out of", "tugab qolmoq", "use up the supply of something", "phrasal verb"],
  ["resilient", "chidamli", "able to recover quickly from difficulties", "adjective"],
  ["thrive", "gullab-yashnamoq", "grow or develop well", "verb"],
  ["keeper", "qo'riqchi", "a person who manages or looks after something", "noun"],
  ["supply", "ta'minot", "a stock of something to be used", "noun"],
  ["trust", "ishonmoq", "believe in the reliability of someone", "verb"],
  ["narrow", "tor", "of small width in relation to length", "adjective"],
  ["benefit", "foyda", "an advantage or profit gained from something", "noun"],
  ["guide", "yo'naltirmoq", "show or indicate the way", "verb"],
  ["opinion", "fikr", "a view formed about something", "noun"],
  ["quiet", "sokin", "making little or no noise", "adjective"],
  ["routine", "kun tartibi", "a sequence of actions regularly followed", "noun"],
];
const STATUSES: VocabularyStatus[] = ["new", "learning", "difficult", "learned"];

function blankItem(id: string, word: string, at: number): VocabularyItem {
  return {
    id, word, translation: null, definition: null, partOfSpeech: null, example: null, pronunciation: null,
    audioUrl: null, ukPronunciation: null, usPronunciation: null, ukAudioUrl: null, usAudioUrl: null,
    verbForms: null, senses: [], contextSentence: null, personalNote: null, sourceNoteId: null, sourceNoteTitle: null,
    status: "new", isFavorite: false, reviewEase: 2.5, reviewIntervalDays: 0, reviewRepetitions: 0, dueAt: at,
    lastReviewedAt: null, recognitionEvidence: 0, recallEvidence: 0, productionEvidence: 0, reviewLapses: 0,
    createdAt: at, updatedAt: at, tags: [], groups: [],
  };
}

const words = new Map<string, VocabularyItem>();
const normalized = (word: string) => word.toLowerCase().replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");

{
  for (let i = 0; i < startWords; i++) {
    const [base, translation, definition, pos] = SAMPLE[i % SAMPLE.length];
    const word = i < SAMPLE.length ? base : `${base} ${Math.floor(i / SAMPLE.length) + 1}`;
    const at = now - i * 3 * 3_600_000;
    const item = blankItem(`w${i + 1}`, word, at);
    item.translation = translation;
    item.definition = definition;
    item.partOfSpeech = pos;
    item.status = STATUSES[i % 7 === 0 ? 3 : i % 5 === 0 ? 2 : i % 3 === 0 ? 1 : 0];
    item.isFavorite = i % 9 === 0;
    item.dueAt = i % 4 === 0 ? now - DAY : now + (i % 11) * DAY;
    if (i === 0) {
      item.example = "She kept meticulous notes of every lesson.";
      item.contextSentence = "The keeper rationed his bread and his lamp oil with meticulous care.";
      item.senses = [{ partOfSpeech: "adjective", definition: "showing great attention to detail", translation: "puxta", example: null, synonyms: ["careful", "precise", "thorough"], antonyms: ["careless"], cefr: "C1" }];
      item.sourceNoteId = "n1";
      item.sourceNoteTitle = "My morning routine";
    }
    if (i === 3) item.verbForms = { base: "adapt", past: "adapted", pastParticiple: "adapted" };
    words.set(item.id, item);
    const tagIds = new Set<string>();
    const statusTag = STATUS_TAGS[item.status];
    if (statusTag) tagIds.add(statusTag.id);
    if (i % 6 === 0) tagIds.add("t-ielts");
    if (pos === "phrasal verb") tagIds.add("t-phrasal");
    if (i % 13 === 0) tagIds.add("tag-sys-important");
    wordTags.set(item.id, tagIds);
    if (i % 6 === 0) memberships.get("g-ielts")!.add(item.id);
    if (i % 10 === 1) memberships.get("g-speaking")!.add(item.id);
    if (i < 8 && i % 2 === 0) memberships.get("g-lighthouse")!.add(item.id);
  }
}

function withLinks(item: VocabularyItem): VocabularyItem {
  const ids = wordTags.get(item.id) ?? new Set();
  const carried = tags
    .filter((t) => ids.has(t.id))
    .sort((a, b) => Number(b.isSystem) - Number(a.isSystem) || a.name.localeCompare(b.name, "en", { sensitivity: "base" }))
    .map((t) => ({ ...t, usageCount: 0 }));
  const inGroups = groups
    .filter((g) => memberships.get(g.id)?.has(item.id))
    .map((g) => ({ id: g.id, name: g.name }))
    .sort((a, b) => a.name.localeCompare(b.name));
  return { ...item, tags: carried, groups: inGroups };
}

function wordOr404(id: unknown): VocabularyItem {
  return words.get(String(id)) ?? fail("NOT_FOUND", "That word could not be found");
}

function needsReview(item: VocabularyItem): boolean {
  return item.status === "new" || item.status === "difficult" || (item.dueAt !== null && item.dueAt <= Date.now()) ||
    Math.min(item.recognitionEvidence, item.recallEvidence, item.productionEvidence) < 45;
}

function matches(item: VocabularyItem, filter: VocabularyFilter): boolean {
  const query = filter.query?.trim().toLowerCase();
  if (query && ![item.word, item.translation, item.definition, item.example, item.contextSentence, item.personalNote].some((t) => t?.toLowerCase().includes(query))) return false;
  if (filter.status && item.status !== filter.status) return false;
  if (filter.favoritesOnly && !item.isFavorite) return false;
  if (filter.sourceNoteId?.trim() && item.sourceNoteId !== filter.sourceNoteId) return false;
  if (filter.dueOnly && !(item.dueAt !== null && item.dueAt <= Date.now())) return false;
  if (filter.studyReady && !needsReview(item)) return false;
  if (filter.groupId?.trim() && !memberships.get(filter.groupId.trim())?.has(item.id)) return false;
  if (filter.ungroupedOnly && groups.some((g) => memberships.get(g.id)?.has(item.id))) return false;
  if (filter.tagIds?.length && !filter.tagIds.every((t) => wordTags.get(item.id)?.has(t))) return false;
  return true;
}

const SORTERS: Record<string, (a: VocabularyItem, b: VocabularyItem) => number> = {
  recentlyAdded: (a, b) => b.createdAt - a.createdAt,
  alphabetical: (a, b) => a.word.toLowerCase().localeCompare(b.word.toLowerCase()),
  recentlyUpdated: (a, b) => b.updatedAt - a.updatedAt,
  dueSoonest: (a, b) => (a.dueAt ?? Number.MAX_SAFE_INTEGER) - (b.dueAt ?? Number.MAX_SAFE_INTEGER) || b.createdAt - a.createdAt,
};

function listed(filter: VocabularyFilter = {}) {
  if (filter.groupId?.trim() && !memberships.has(filter.groupId.trim())) fail("NOT_FOUND", "That vocabulary group could not be found");
  const all = [...words.values()].filter((item) => matches(item, filter)).sort(SORTERS[filter.sort ?? "recentlyAdded"]);
  const limit = filter.limit && filter.limit > 0 ? Math.min(filter.limit, 2000) : 500;
  const offset = Math.min(Math.max(filter.offset ?? 0, 0), 1_000_000);
  return { items: all.slice(offset, offset + limit).map(withLinks), total: all.length, limit, offset };
}

function checkWord(word: string): string {
  const collapsed = word.replace(/\s+/g, " ").trim();
  if (!collapsed) fail("VALIDATION", "Select a word to save first.");
  if ([...collapsed].length > 80) fail("VALIDATION", "That selection is too long to save as a vocabulary entry.");
  if (!normalized(collapsed)) fail("VALIDATION", "That selection has no letters to save.");
  return collapsed;
}

function checkText(text: string | undefined): string | null | undefined {
  if (text === undefined) return undefined;
  const trimmed = text.trim();
  if ([...trimmed].length > 4000) fail("VALIDATION", "That text is too long to save.");
  return trimmed || null;
}

function tagIdsFor(names: string[]): string[] {
  return names.map((name) => {
    const collapsed = name.replace(/\s+/g, " ").trim();
    if (!collapsed) fail("VALIDATION", "A tag needs a name.");
    if ([...collapsed].length > 40) fail("VALIDATION", "That tag name is too long.");
    const found = tags.find((t) => t.name.toLowerCase() === collapsed.toLowerCase());
    if (found) return found.id;
    const tag = { id: crypto.randomUUID(), name: collapsed, color: PALETTE[tags.length % 8], isSystem: false, createdAt: Date.now(), usageCount: 0 };
    tags.push(tag);
    return tag.id;
  });
}

function syncStatusTag(id: string, status: VocabularyStatus) {
  const ids = wordTags.get(id) ?? new Set();
  for (const tag of Object.values(STATUS_TAGS)) if (tag) ids.delete(tag.id);
  const tag = STATUS_TAGS[status];
  if (tag) ids.add(tag.id);
  wordTags.set(id, ids);
}

function requireGroups(ids: string[] = []) {
  for (const id of ids) if (!memberships.has(id.trim())) fail("NOT_FOUND", "That vocabulary group could not be found");
}

function touch(groupId: string) {
  const group = groups.find((g) => g.id === groupId);
  if (group) group.updatedAt = Date.now();
}

function groupWithStats(group: Omit<VocabularyGroup, "stats">): VocabularyGroup {
  const members = [...(memberships.get(group.id) ?? [])].map((id) => words.get(id)).filter((w): w is VocabularyItem => !!w);
  return {
    ...group,
    stats: {
      wordCount: members.length,
      dueCount: members.filter(needsReview).length,
      weakCount: members.filter((w) => Math.min(w.recognitionEvidence, w.recallEvidence, w.productionEvidence) < 45).length,
      strongCount: members.filter((w) => w.status === "learned" && w.reviewIntervalDays >= 21).length,
    },
  };
}

function folderWithCounts(folder: Omit<VocabularyFolder, "groupCount" | "wordCount">): VocabularyFolder {
  const inside = groups.filter((g) => g.folderId === folder.id);
  const distinct = new Set(inside.flatMap((g) => [...(memberships.get(g.id) ?? [])]));
  return { ...folder, groupCount: inside.length, wordCount: distinct.size };
}

function collectionName(name: string, subject: string): string {
  const collapsed = String(name).replace(/\s+/g, " ").trim();
  if (!collapsed) fail("VALIDATION", `A ${subject} needs a name.`);
  if ([...collapsed].length > 60) fail("VALIDATION", `That ${subject} name is too long.`);
  return collapsed;
}

const byRecent = <T extends { updatedAt: number; name: string }>(a: T, b: T) => b.updatedAt - a.updatedAt || a.name.localeCompare(b.name);

function membership(groupId: string, wordIds: string[], change: (set: Set<string>, id: string) => boolean) {
  requireGroups([groupId]);
  const ids = [...new Set(wordIds.map((id) => id.trim()))];
  ids.forEach(wordOr404);
  const set = memberships.get(groupId.trim())!;
  const affected = ids.filter((id) => change(set, id)).length;
  if (affected > 0) touch(groupId.trim());
  return { requested: ids.length, affected };
}

/** The handlers; `settings` answers the stand-in's current settings (for the remembered group). */
export const vocabularyStandIn = (settings: () => Settings): Record<string, (args: Record<string, any>) => unknown> => ({
  vocabulary_page: ({ filter }) => listed(filter ?? {}),
  vocabulary_list: ({ filter }) => listed(filter ?? {}).items,
  vocabulary_get: ({ id }) => withLinks(wordOr404(id)),
  vocabulary_find_by_word: ({ word }) => {
    const key = normalized(String(word));
    const found = [...words.values()].find((w) => normalized(w.word) === key);
    return key && found ? withLinks(found) : null;
  },
  vocabulary_save: (args) => {
    const input = args.input as VocabularyInput;
    requireGroups(input.groupIds);
    const word = checkWord(input.word);
    const texts = Object.fromEntries((["translation", "definition", "partOfSpeech", "example", "personalNote", "contextSentence"] as const).map((k) => [k, checkText(input[k])]));
    if (input.verbForms && [...input.verbForms.base.trim()].length > 80) fail("VALIDATION", "That verb is too long to save.");
    if (input.senses?.some((s) => [...s.definition.trim()].length > 4000)) fail("VALIDATION", "A definition in this entry is too long to store.");
    const existing = [...words.values()].find((w) => normalized(w.word) === normalized(word));
    const at = Date.now();
    const item = existing ?? blankItem(crypto.randomUUID(), word, at);
    for (const [key, value] of Object.entries(texts)) if (value) (item as any)[key] = value;
    if (input.senses?.length) item.senses = input.senses.filter((s) => s.definition.trim());
    if (input.verbForms?.base.trim()) item.verbForms = input.verbForms;
    const oldStatus = existing?.status;
    if (input.status) item.status = input.status;
    item.updatedAt = at;
    words.set(item.id, item);
    const ids = input.tags ? tagIdsFor(input.tags) : [];
    wordTags.set(item.id, new Set([...(wordTags.get(item.id) ?? []), ...ids]));
    if (item.status !== oldStatus) syncStatusTag(item.id, item.status);
    const { rememberVocabularyGroup, activeVocabularyGroupId } = settings();
    const groupIds = [...(input.groupIds ?? [])];
    if (!input.noGroup && rememberVocabularyGroup && activeVocabularyGroupId) groupIds.push(activeVocabularyGroupId);
    for (const id of groupIds) { memberships.get(id)!.add(item.id); touch(id); }
    return withLinks(item);
  },
  vocabulary_update: (args) => {
    const id = String(args.id);
    const patch = args.patch as VocabularyPatch;
    requireGroups(patch.groupIds);
    const item = { ...wordOr404(id) };
    if (patch.word !== undefined) {
      item.word = checkWord(patch.word);
      const other = [...words.values()].find((w) => w.id !== id && normalized(w.word) === normalized(item.word));
      if (other) fail("VALIDATION", "You already have that word in your vocabulary.");
    }
    for (const key of ["translation", "definition", "partOfSpeech", "example", "contextSentence", "personalNote"] as const) {
      const value = checkText(patch[key]);
      if (value !== undefined) item[key] = value;
    }
    if (patch.verbForms) {
      if ([...patch.verbForms.base.trim()].length > 80) fail("VALIDATION", "That verb is too long to save.");
      item.verbForms = patch.verbForms.base.trim() ? patch.verbForms : null;
    }
    if (patch.senses) {
      if (patch.senses.some((s) => [...s.definition.trim()].length > 4000)) fail("VALIDATION", "A definition in this entry is too long to store.");
      item.senses = patch.senses.filter((s) => s.definition.trim());
    }
    const oldStatus = item.status;
    if (patch.status) item.status = patch.status;
    if (patch.isFavorite !== undefined) item.isFavorite = patch.isFavorite;
    item.updatedAt = Date.now();
    if (patch.tags) wordTags.set(id, new Set(tagIdsFor(patch.tags)));
    if (item.status !== oldStatus) syncStatusTag(id, item.status);
    if (patch.groupIds) {
      for (const [groupId, set] of memberships) if (set.delete(id)) touch(groupId);
      for (const groupId of patch.groupIds) { memberships.get(groupId)!.add(id); touch(groupId); }
    }
    words.set(id, item);
    return withLinks(item);
  },
  vocabulary_set_favorite: ({ id, value }) => {
    const item = { ...wordOr404(id), isFavorite: !!value, updatedAt: Date.now() };
    words.set(item.id, item);
    return withLinks(item);
  },
  vocabulary_delete: ({ id }) => {
    wordOr404(id);
    words.delete(id);
    for (const set of memberships.values()) set.delete(id);
    return null;
  },
  vocabulary_delete_many: ({ ids }) => {
    const distinct = [...new Set((ids as string[]).map((id) => id.trim()).filter(Boolean))];
    if (distinct.length > 2000) fail("VALIDATION", "Too many words were selected at once.");
    let deleted = 0;
    for (const id of distinct) if (words.delete(id)) deleted++;
    for (const set of memberships.values()) for (const id of distinct) set.delete(id);
    return deleted;
  },
  tags_list: () =>
    tags
      .map((t) => ({ ...t, usageCount: [...wordTags.entries()].filter(([w, set]) => words.has(w) && set.has(t.id)).length }))
      .sort((a, b) => Number(b.isSystem) - Number(a.isSystem) || a.name.localeCompare(b.name, "en", { sensitivity: "base" })),
  groups_list: () => [...groups].sort(byRecent).map(groupWithStats),
  groups_create: ({ name }) => {
    const collapsed = collectionName(name, "vocabulary group");
    if (groups.some((g) => g.name.toLowerCase() === collapsed.toLowerCase())) fail("DUPLICATE", `The group name "${collapsed}" is already in use`);
    const group = { id: crypto.randomUUID(), name: collapsed, folderId: null, createdAt: Date.now(), updatedAt: Date.now() };
    groups.push(group);
    memberships.set(group.id, new Set());
    return groupWithStats(group);
  },
  groups_update: ({ id, name }) => {
    const group = groups.find((g) => g.id === id) ?? fail("NOT_FOUND", "That vocabulary group could not be found");
    const collapsed = collectionName(name, "vocabulary group");
    if (groups.some((g) => g.id !== id && g.name.toLowerCase() === collapsed.toLowerCase())) fail("DUPLICATE", `The group name "${collapsed}" is already in use`);
    Object.assign(group, { name: collapsed, updatedAt: Date.now() });
    return groupWithStats(group);
  },
  groups_delete: ({ id }) => {
    const at = groups.findIndex((g) => g.id === id);
    if (at < 0) fail("NOT_FOUND", "That vocabulary group could not be found");
    groups.splice(at, 1);
    memberships.delete(id);
    return null;
  },
  groups_add_words: ({ groupId, wordIds }) => membership(groupId, wordIds, (set, id) => !set.has(id) && !!set.add(id)),
  groups_remove_words: ({ groupId, wordIds }) => membership(groupId, wordIds, (set, id) => set.delete(id)),
  groups_move_words: ({ fromGroupId, toGroupId, wordIds }) => {
    requireGroups([toGroupId]);
    if (fromGroupId.trim() === toGroupId.trim()) return { requested: new Set(wordIds).size, affected: 0 };
    const target = memberships.get(toGroupId.trim())!;
    const result = membership(fromGroupId, wordIds, (set, id) => set.delete(id) && !!target.add(id));
    if (result.affected > 0) touch(toGroupId.trim());
    return result;
  },
  groups_set_folder: ({ id, folderId }) => {
    const group = groups.find((g) => g.id === id) ?? fail("NOT_FOUND", "That vocabulary group could not be found");
    const target = folderId?.trim() || null;
    if (target && !folders.some((f) => f.id === target)) fail("NOT_FOUND", "That vocabulary folder could not be found");
    for (const folder of folders) if (folder.id === target || folder.id === group.folderId) folder.updatedAt = Date.now();
    Object.assign(group, { folderId: target, updatedAt: Date.now() });
    return groupWithStats(group);
  },
  folders_list: () => [...folders].sort(byRecent).map(folderWithCounts),
  folders_create: ({ name }) => {
    const collapsed = collectionName(name, "folder");
    if (folders.some((f) => f.name.toLowerCase() === collapsed.toLowerCase())) fail("DUPLICATE", `The folder name "${collapsed}" is already in use`);
    const folder = { id: crypto.randomUUID(), name: collapsed, createdAt: Date.now(), updatedAt: Date.now() };
    folders.push(folder);
    return folderWithCounts(folder);
  },
  folders_update: ({ id, name }) => {
    const folder = folders.find((f) => f.id === id) ?? fail("NOT_FOUND", "That vocabulary folder could not be found");
    const collapsed = collectionName(name, "folder");
    if (folders.some((f) => f.id !== id && f.name.toLowerCase() === collapsed.toLowerCase())) fail("DUPLICATE", `The folder name "${collapsed}" is already in use`);
    Object.assign(folder, { name: collapsed, updatedAt: Date.now() });
    return folderWithCounts(folder);
  },
  folders_delete: ({ id }) => {
    const at = folders.findIndex((f) => f.id === id);
    if (at < 0) fail("NOT_FOUND", "That vocabulary folder could not be found");
    folders.splice(at, 1);
    for (const group of groups) if (group.folderId === id) group.folderId = null;
    return null;
  },
});

/** The sample words, for the stand-in's search and dashboard. */
export const devWords = [...words.values()].slice(0, 200).map(withLinks);
