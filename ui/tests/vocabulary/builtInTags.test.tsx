// @vitest-environment happy-dom
// A name typed in the word editor's tags field that is a built-in tag's name, stored or shown, is
// that tag: Important becomes the Important tag, shown in the interface language; a status tag is
// not added and the field says where the status is chosen. Whichever way the chip is made (Enter,
// a comma, leaving the field), with the letter case and the apostrophe marks as typed. A name that
// only contains a built-in tag's name is a tag of the learner's own.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import type { Settings, Tag, VocabularyInput, VocabularyItem, VocabularyPatch } from "../../src/ipc/types";

const tag = (id: string, name: string, isSystem = false) => ({ id, name, color: "#8B5CF6", isSystem, createdAt: 1, usageCount: 1 }) as Tag;
const NEW = tag("tag-sys-new", "New", true);
const IMPORTANT = tag("tag-sys-important", "Important", true);
const IELTS = tag("t-ielts", "IELTS");
// As the native side lists them: the built-in tags first.
const TAGS = [
  tag("tag-sys-difficult", "Difficult", true), IMPORTANT, tag("tag-sys-learned", "Learned", true), NEW,
  IELTS, tag("t-important-phrases", "important phrases"), tag("t-learned-words", "learned words"),
  tag("t-muhim-iboralar", "muhim iboralar"),
];

const storedWord = (tags: Tag[], status: VocabularyItem["status"]) => ({
  id: "w-1", word: "deadline", translation: "muddat", definition: null, partOfSpeech: "noun", example: null,
  pronunciation: null, audioUrl: null, ukPronunciation: null, usPronunciation: null, ukAudioUrl: null, usAudioUrl: null,
  verbForms: null, senses: [], contextSentence: null, personalNote: null, sourceNoteId: null, sourceNoteTitle: null,
  status, isFavorite: false, reviewEase: null, reviewIntervalDays: 0, reviewRepetitions: 0, dueAt: null, lastReviewedAt: null,
  recognitionEvidence: 0, recallEvidence: 0, productionEvidence: 0, reviewLapses: 0, createdAt: 1, updatedAt: 1, tags, groups: [],
}) satisfies VocabularyItem;

let opened: VocabularyItem;
let saved: VocabularyInput[] = [];
let updates: VocabularyPatch[] = [];

window.__TESSAVOL__ = {
  invoke: async (name: string, args?: Record<string, unknown>) => {
    if (name === "tags_list") return TAGS;
    if (name === "vocabulary_get") return opened;
    if (name === "vocabulary_save") {
      saved.push(args!.input as VocabularyInput);
      return { ...storedWord([], "new"), id: "w-2", createdAt: Date.now() };
    }
    if (name === "vocabulary_update") {
      updates.push(args!.patch as VocabularyPatch);
      return opened;
    }
    return [];
  },
  listen: () => () => undefined,
};
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useSettings } = await import("../../src/stores/settings");
const { useVocabulary } = await import("../../src/stores/vocabulary");
const { WordEditor } = await import("../../src/screens/vocabulary/WordEditor");

type Language = "en" | "uz";
type Way = "Enter" | "a comma" | "leaving the field";
/** What the learner types into the tags field, in which interface language, and, for a row that
 *  needs only one, the way the chip is made. */
type Typed = { language: Language; typed: string; way?: Way };
const LABELS = {
  en: { word: "Word or phrase", tags: "Tags", translation: "Translation" },
  uz: { word: "Soʻz yoki ibora", tags: "Teglar", translation: "Tarjimasi" },
};
const STATUS_MESSAGES = {
  en: { new: "“New” is a status: choose it under Status.", difficult: "“Difficult” is a status: choose it under Status.", learned: "“Learned” is a status: choose it under Status." },
  uz: {
    new: "“Yangi” — soʻzning holati. Uni “Holati” qatoridan tanlang.",
    difficult: "“Qiyin” — soʻzning holati. Uni “Holati” qatoridan tanlang.",
    learned: "“Oʻrganilgan” — soʻzning holati. Uni “Holati” qatoridan tanlang.",
  },
};

let root: Root;
let page: HTMLElement;
let editorLanguage: Language;

afterEach(async () => {
  await act(async () => root.unmount());
  page.remove();
  saved = [];
  updates = [];
});

/** The editor as the notebook shows it, with the notebook's tags at hand: a new word, or the word
 *  given. */
async function openEditor(shownIn: Language, word?: VocabularyItem) {
  editorLanguage = shownIn;
  useSettings.setState({ settings: { uiLanguage: shownIn } as Settings });
  await useVocabulary.getState().loadLibrary();
  if (word) opened = word;
  page = document.createElement("div");
  document.body.append(page);
  root = createRoot(page);
  await act(async () => root.render(<WordEditor editing={word ? { kind: "word", id: word.id } : { kind: "new" }} />));
}

const field = (label: string) => page.querySelector<HTMLInputElement>(`.word-editor [aria-label="${label}"]`)!;
const tagsField = () => field(LABELS[editorLanguage].tags);
const tagsPart = () => page.querySelector('[data-field="tags"]')!;
const chips = () => [...tagsPart().querySelectorAll(".chip-input__chip")].map((chip) => chip.textContent);
const message = () => tagsPart().querySelector('[role="alert"]')?.textContent ?? null;
const checkedStatus = () => page.querySelector('[role="radio"][aria-checked="true"]')?.textContent;
/** An offered tag's name, without its count of words. */
const offeredName = (option: Element) =>
  [...option.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join("").trim();
const suggestions = () => [...tagsPart().querySelectorAll('[role="option"]')].map(offeredName);

/** Types as the learner does: the field has the focus and takes the text. */
async function typeInto(element: HTMLInputElement, text: string) {
  await act(async () => {
    element.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const WAYS: Record<Way, (typed: string) => Promise<void>> = {
  Enter: async (typed) => {
    await typeInto(tagsField(), typed);
    await act(async () => {
      tagsField().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
  },
  "a comma": async (typed) => {
    await typeInto(tagsField(), typed);
    await typeInto(tagsField(), `${typed},`);
  },
  "leaving the field": async (typed) => {
    await typeInto(tagsField(), typed);
    await act(async () => tagsField().blur());
  },
};
/** A row for each way a chip is made, or for the one way a row names. */
const inWays = <Row extends Typed>(rows: Row[]) =>
  rows.flatMap((row) => (row.way ? [row.way] : (Object.keys(WAYS) as Way[])).map((way) => ({ ...row, way, make: WAYS[way] })));

const typeNewWord = () => typeInto(field(LABELS[editorLanguage].word), "deadline");

/** Picks a tag from the offered ones as the learner clicks it. */
async function choose(offered: string) {
  const option = [...tagsPart().querySelectorAll('[role="option"]')].find((o) => offeredName(o) === offered)!;
  await act(async () => option.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true })));
}

async function save() {
  await act(async () => page.querySelector<HTMLButtonElement>(".word-editor__save")!.click());
}

describe("Important typed as a tag", () => {
  it.each(inWays<Typed & { shown: string }>([
    { language: "uz", typed: "Muhim", shown: "Muhim" },
    { language: "en", typed: "Important", shown: "Important" },
    { language: "uz", typed: "MUHIM", shown: "Muhim", way: "Enter" },
    { language: "uz", typed: "  muhim ", shown: "Muhim", way: "a comma" },
    { language: "uz", typed: "important", shown: "Muhim", way: "leaving the field" },
    { language: "en", typed: "important", shown: "Important", way: "a comma" },
  ]))("in $language, $typed and $way is the Important tag, shown as $shown", async ({ language, typed, shown, make }) => {
    await openEditor(language);
    await typeNewWord();
    await make(typed);
    expect(chips()).toEqual([shown]);
    expect(message()).toBeNull();
    expect(tagsField().value).toBe("");

    await save();
    expect(saved).toStrictEqual([{ word: "deadline", status: "new", tags: ["Important"], groupIds: [], noGroup: true }]);
  });

  it.each(inWays<Typed & { shown: string }>([
    { language: "uz", typed: "muhim", shown: "Muhim" },
    { language: "en", typed: "IMPORTANT", shown: "Important", way: "Enter" },
  ]))("in $language, $typed and $way on a word that has it already leaves it there once", async ({ language, typed, shown, make }) => {
    await openEditor(language, storedWord([NEW, IMPORTANT], "new"));
    await make(typed);
    expect(chips()).toEqual([shown]);
    expect(useVocabulary.getState().dirty).toBe(false);
  });
});

describe("a status typed as a tag", () => {
  it.each(inWays<Typed & { status: "new" | "difficult" | "learned" }>([
    { language: "uz", typed: "Oʻrganilgan", status: "learned" },
    { language: "uz", typed: "Qiyin", status: "difficult" },
    { language: "uz", typed: "Yangi", status: "new" },
    { language: "en", typed: "Learned", status: "learned" },
    { language: "en", typed: "Difficult", status: "difficult" },
    { language: "en", typed: "New", status: "new" },
    { language: "uz", typed: "O'rganilgan", status: "learned", way: "Enter" },
    { language: "uz", typed: "Oʼrganilgan", status: "learned", way: "a comma" },
    { language: "uz", typed: "o‘rganilgan", status: "learned", way: "leaving the field" },
    { language: "uz", typed: "O`rganilgan", status: "learned", way: "Enter" },
    { language: "uz", typed: "Learned", status: "learned", way: "a comma" },
    { language: "uz", typed: "yangi", status: "new", way: "leaving the field" },
    { language: "en", typed: "learned", status: "learned", way: "Enter" },
    { language: "en", typed: "DIFFICULT", status: "difficult", way: "leaving the field" },
  ]))("in $language, $typed and $way adds no tag and says where the status is chosen", async ({ language, typed, status, make }) => {
    await openEditor(language);
    await typeNewWord();
    await make(typed);
    expect(chips()).toEqual([]);
    expect(message()).toBe(STATUS_MESSAGES[language][status]);
    expect(tagsField().value).toBe("");
    expect(checkedStatus()).toBe(language === "uz" ? "Yangi" : "New");

    await save();
    expect(saved).toStrictEqual([{ word: "deadline", status: "new", tags: [], groupIds: [], noGroup: true }]);
  });

  it("on a stored word, the tags sent are the word's own with only the tag of its status", async () => {
    await openEditor("uz", storedWord([NEW, IELTS], "new"));
    await WAYS.Enter("Oʻrganilgan");
    await WAYS["a comma"]("grammar");
    await save();
    expect(updates).toStrictEqual([{ tags: ["IELTS", "grammar", "New"] }]);
  });

  it.each([
    { next: "typing again", step: () => typeInto(tagsField(), "g"), chipsAfter: [] },
    { next: "a chip added", step: () => WAYS["a comma"]("grammar"), chipsAfter: ["grammar"] },
  ])("the message goes with $next", async ({ step, chipsAfter }) => {
    await openEditor("en");
    await WAYS.Enter("Learned");
    expect(message()).toBe(STATUS_MESSAGES.en.learned);
    await step();
    expect(message()).toBeNull();
    expect(chips()).toEqual(chipsAfter);
  });
});

describe("a name that only contains a built-in tag's name", () => {
  it.each(inWays<Typed>([
    { language: "uz", typed: "muhim iboralar" },
    { language: "en", typed: "important phrases" },
    { language: "uz", typed: "yangi soʻzlar", way: "Enter" },
    { language: "en", typed: "learned words", way: "Enter" },
  ]))("in $language, $typed and $way is added as typed", async ({ language, typed, make }) => {
    await openEditor(language);
    await typeNewWord();
    await make(typed);
    expect(chips()).toEqual([typed]);
    expect(message()).toBeNull();

    await save();
    expect(saved[0].tags).toStrictEqual([typed]);
  });
});

describe("a meaning's synonyms", () => {
  it.each(["Important", "Learned", "new"])("take %s as typed", async (typed) => {
    await openEditor("en");
    await act(async () => [...page.querySelectorAll("button")].find((b) => b.textContent?.trim() === "Add meaning")!.click());
    await typeInto(field("Meaning 1: synonyms"), typed);
    await act(async () => field("Meaning 1: synonyms").blur());
    expect([...page.querySelectorAll('[aria-label="Meaning 1"] .chip-input__chip')].map((chip) => chip.textContent)).toEqual([typed]);
    expect(message()).toBeNull();
  });
});

describe("the suggested tags", () => {
  it.each<Typed & { offered: string[] }>([
    { language: "uz", typed: "muh", offered: ["Muhim", "muhim iboralar"] },
    { language: "en", typed: "import", offered: ["Important", "important phrases"] },
    { language: "uz", typed: "oʻrgan", offered: [] },
    { language: "en", typed: "learn", offered: ["learned words"] },
  ])("in $language, $typed offers $offered, never a status", async ({ language, typed, offered }) => {
    await openEditor(language);
    await typeInto(tagsField(), typed);
    expect(suggestions()).toEqual(offered);
  });

  it.each<Typed & { shown: string }>([
    { language: "uz", typed: "muh", shown: "Muhim" },
    { language: "en", typed: "import", shown: "Important" },
  ])("in $language, Important chosen among them is the Important tag", async ({ language, typed, shown }) => {
    await openEditor(language);
    await typeNewWord();
    await typeInto(tagsField(), typed);
    await choose(shown);
    expect(chips()).toEqual([shown]);

    await save();
    expect(saved[0].tags).toStrictEqual(["Important"]);
  });
});

describe("a tag of the learner's own named like a built-in one", () => {
  const lookAlike = tag("t-learned-uz", "Oʻrganilgan");

  it("is shown and kept when the word is opened and saved", async () => {
    await openEditor("uz", storedWord([lookAlike], "learning"));
    expect(chips()).toEqual(["Oʻrganilgan"]);
    await typeInto(field(LABELS.uz.translation), "oxirgi muddat");
    await save();
    expect(updates).toStrictEqual([{ translation: "oxirgi muddat" }]);
  });

  it("stays beside a chip added to the word", async () => {
    await openEditor("uz", storedWord([lookAlike], "learning"));
    await WAYS.Enter("grammar");
    await save();
    expect(updates).toStrictEqual([{ tags: ["Oʻrganilgan", "grammar"] }]);
  });
});
