// A stand-in for the native side while the interface runs in a plain browser (`npm run dev`, and
// the reference page of the start-up benchmark). Loaded only then, and only when the shell's
// bridge is absent.
import type { Bridge } from "./bridge";
import type { IpcError } from "./failure";
import type { Note, NoteListQuery, NoteSummary, Settings, VocabularyItem } from "./types";
import { devWords, vocabularyStandIn } from "../screens/vocabulary/devStandIn";

const DEFAULT_SETTINGS: Settings = {
  theme: "system", uiLanguage: "en", editorFontSize: 17, editorFontFamily: "serif",
  editorWidth: "comfortable", editorLineHeight: 1.75, spellcheckEnabled: true,
  lookupOnDoubleClick: false, autosaveIntervalMs: 1000, dictionaryProvider: "freeDictionary",
  translationProvider: "myMemory", translationTargetLang: "uz", autoTranslateOnDefine: true,
  showEditorStats: true, reduceMotion: false, cacheTtlDays: 90, requestTimeoutMs: 12000,
  translationContactEmail: "", learnerCefrLevel: "A2", reviewSessionSize: 10,
  rememberVocabularyGroup: false, activeVocabularyGroupId: null, contributeVocabulary: true,
  geminiApiKey: null, learnerName: null, learnerAge: null, learnerInterests: null, learnerGoal: null,
};

const HOUR = 3_600_000;
const now = Date.now();
const words = (text: string) => text.split(/\s+/).filter((w) => /[\p{L}\p{N}]/u.test(w)).length;
const textOf = (html: string) => html.replace(/<\/(p|h\d|li|blockquote)>/g, "\n").replace(/<[^>]*>/g, "").trim();

function makeNote(id: string, title: string, html: string, age: number, extra: Partial<Note> = {}): Note {
  const text = textOf(html);
  return {
    id, title, contentHtml: html, contentText: text, wordCount: words(text), charCount: [...text].length,
    isFavorite: false, isListening: false, audioPath: null,
    createdAt: now - age * 3, updatedAt: now - age, ...extra,
  };
}

const notes = new Map<string, Note>(
  [
    makeNote("n1", "My morning routine",
      "<h2>Every day</h2><p>I wake up at six o'clock and drink a glass of warm water. Then I read twenty pages of an English novel before breakfast. It is the quietest part of my day.</p><p>Yesterday I learned the word <strong>meticulous</strong>, which means very careful about small details.</p>",
      2 * HOUR, { isFavorite: true }),
    makeNote("n2", "BBC Learning English — episode 12",
      "<p>The speaker talks about climate change and how cities adapt. Key phrases: <em>to cope with</em>, <em>a heatwave</em>, <em>to run out of</em>.</p>",
      26 * HOUR, { isListening: true, audioPath: "/home/learner/Music/episode-12.mp3" }),
    makeNote("n3", "IELTS essay: technology and children",
      "<p>Some people believe that children should not use smartphones until they are teenagers. In my opinion, technology brings both benefits and risks, and the answer depends on how parents guide their children.</p>",
      3 * 24 * HOUR),
    makeNote("n4", "", "<p>Quick thought: practise the past perfect tomorrow.</p>", 5 * 24 * HOUR),
  ].map((n) => [n.id, n]),
);

const vocabulary = devWords;

const writing = new Map<string, number>();
{
  const today = new Date();
  [120, 0, 340, 80, 0, 510, 260, 45, 0, 190, 420, 0, 150, 230].forEach((value, i) => {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 13 + i);
    writing.set(`${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`, value);
  });
}

let settings = { ...DEFAULT_SETTINGS };

function summary(note: Note): NoteSummary {
  const collapsed = note.contentText.split(/\s+/).filter(Boolean).join(" ");
  const excerpt = [...collapsed].length > 180 ? [...collapsed].slice(0, 180).join("") + "…" : collapsed;
  const { id, title, wordCount, isFavorite, isListening, createdAt, updatedAt } = note;
  return { id, title, excerpt, wordCount, isFavorite, isListening, createdAt, updatedAt };
}

function snippet(text: string, query: string): string {
  const at = text.toLowerCase().indexOf(query.toLowerCase());
  if (at < 0) return text.length > 140 ? text.slice(0, 140) + "…" : text;
  const start = Math.max(0, at - 70);
  const end = Math.min(text.length, at + query.length + 70);
  return `${at > 70 ? "…" : ""}${text.slice(start, at)}‹‹${text.slice(at, at + query.length)}››${text.slice(at + query.length, end)}${end < text.length ? "…" : ""}`.trim();
}

function fail(code: IpcError["code"], message: string, transient = false): never {
  throw { code, message, transient } satisfies IpcError;
}

function noteOr404(id: unknown): Note {
  return notes.get(String(id)) ?? fail("NOT_FOUND", "That note could not be found");
}

/** A quiet recording to play in place of the learner's file. */
function silentWav(seconds: number): string {
  const rate = 8000;
  const samples = rate * seconds;
  const view = new DataView(new ArrayBuffer(44 + samples));
  const text = (at: number, value: string) => [...value].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, "RIFF"); view.setUint32(4, 36 + samples, true); text(8, "WAVEfmt ");
  view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
  view.setUint32(24, rate, true); view.setUint32(28, rate, true); view.setUint16(32, 1, true);
  view.setUint16(34, 8, true); text(36, "data"); view.setUint32(40, samples, true);
  for (let i = 0; i < samples; i++) view.setUint8(44 + i, 128);
  return URL.createObjectURL(new Blob([view.buffer], { type: "audio/wav" }));
}

/** A two-page PDF with real text, to try the reader with. */
function samplePdf(): string {
  const pages = SAMPLE_TEXT.split("\n\n").map((block) => block.replace(/^# /, "").match(/.{1,70}(\s|$)/g) ?? []);
  const stream = (lines: string[]) =>
    ["BT", "/F1 14 Tf", "72 740 Td", "22 TL", ...lines.map((l) => `(${l.trim().replace(/[()\\]/g, "\\$&")}) Tj T*`), "ET"].join("\n");
  const contents = [stream([...pages[0], "", ...pages[1]]), stream([...pages[2], "", ...pages[3]])];
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
    ...contents.flatMap((c, i) => [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> /Contents ${4 + i * 2} 0 R >>`,
      `<< /Length ${c.length} >>\nstream\n${c}\nendstream`,
    ]),
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
  ];
  let pdf = "%PDF-1.4\n";
  const offsets = objects.map((o, i) => {
    const at = pdf.length;
    pdf += `${i + 1} 0 obj\n${o}\nendobj\n`;
    return at;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("")}`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return URL.createObjectURL(new Blob([pdf], { type: "application/pdf" }));
}

const SAMPLE_TEXT = `# The Lighthouse Keeper

The lighthouse stood at the edge of the cliff, white and patient against the grey sky. Every evening the keeper climbed the narrow stairs and lit the great lamp.

Ships passed far out at sea. Their captains never knew his name, yet they trusted his light more than their own maps. It was a solitary life, but not a lonely one: the keeper wrote long letters to his sister and read every book the supply boat brought.

One winter a storm lasted nine days. The supply boat could not come, and the keeper rationed his bread and his lamp oil with meticulous care.`;

const handlers: Record<string, (args: Record<string, any>) => unknown> = {
  notes_list: ({ query }: { query?: NoteListQuery }) => {
    let list = [...notes.values()];
    const text = query?.query?.trim().toLowerCase();
    if (text) list = list.filter((n) => n.title.toLowerCase().includes(text) || n.contentText.toLowerCase().includes(text));
    if (query?.favoritesOnly) list = list.filter((n) => n.isFavorite);
    if (query?.listeningOnly) list = list.filter((n) => n.isListening);
    const sort = query?.sort ?? "recentlyModified";
    list.sort((a, b) =>
      sort === "title" ? (a.title.trim() === "" ? 1 : 0) - (b.title.trim() === "" ? 1 : 0) || a.title.localeCompare(b.title)
      : sort === "recentlyCreated" ? b.createdAt - a.createdAt : b.updatedAt - a.updatedAt);
    return list.map(summary);
  },
  notes_get: ({ id }) => noteOr404(id),
  notes_create: ({ input }) => {
    const note = makeNote(crypto.randomUUID(), input.title ?? "", input.contentHtml ?? "", 0, { isListening: !!input.isListening });
    notes.set(note.id, note);
    return note;
  },
  notes_update: ({ id, patch }) => {
    const note = { ...noteOr404(id), ...Object.fromEntries(Object.entries(patch).filter(([, v]) => v != null)), updatedAt: Date.now() } as Note;
    note.contentText = patch.contentText ?? textOf(note.contentHtml);
    note.wordCount = words(note.contentText);
    note.charCount = [...note.contentText].length;
    notes.set(note.id, note);
    return note;
  },
  notes_save: ({ id, patch, day }) => {
    const before = noteOr404(id).wordCount;
    const note = handlers.notes_update({ id, patch }) as Note;
    const added = Math.max(0, note.wordCount - before);
    writing.set(day, (writing.get(day) ?? 0) + added);
    return { note, wordsToday: writing.get(day) ?? 0, wordsAdded: added };
  },
  notes_delete: ({ id }) => { noteOr404(id); notes.delete(id); return null; },
  notes_duplicate: ({ id }) => {
    const source = noteOr404(id);
    return handlers.notes_create({ input: { ...source, title: source.title.trim() ? `${source.title} (copy)` : "Untitled (copy)" } });
  },
  notes_set_audio_path: ({ id, path }) => {
    const note = { ...noteOr404(id), audioPath: path ?? null, updatedAt: Date.now() };
    notes.set(id, note);
    return note;
  },
  notes_export_file: ({ path }) => ({ path, format: String(path).endsWith(".txt") ? "txt" : "markdown", bytes: 812 }),
  reading_open_text: ({ path }) => {
    if (String(path).includes("missing")) fail("IO", "File operation failed: that file could not be opened");
    const [first, ...rest] = SAMPLE_TEXT.split("\n");
    return { title: first.replace(/^# /, ""), body: rest.join("\n").trim() };
  },
  notes_import_file: () => {
    const [first, ...rest] = SAMPLE_TEXT.split("\n");
    const paragraphs = rest.filter((line) => line.trim()).map((line) => `<p>${line}</p>`);
    return handlers.notes_create({ input: { title: first.replace(/^# /, ""), contentHtml: paragraphs.join("") } });
  },
  media_register: ({ path }) => (String(path).endsWith(".pdf") ? samplePdf() : silentWav(42)),
  search_global: ({ query }) => {
    const q = String(query).trim();
    if (!q) return { query: "", notes: [], vocabulary: [], tags: [], truncated: false };
    const lower = q.toLowerCase();
    const noteHits = [...notes.values()]
      .filter((n) => n.title.toLowerCase().includes(lower) || n.contentText.toLowerCase().includes(lower))
      .map((n) => {
        const inTitle = n.title.toLowerCase().includes(lower);
        return { id: n.id, title: n.title, snippet: snippet(inTitle ? n.title : n.contentText, q), matchField: inTitle ? "title" : "content", isListening: n.isListening, updatedAt: n.updatedAt };
      });
    const vocabHits = vocabulary
      .filter((v) => v.word.toLowerCase().includes(lower) || (v.translation ?? "").toLowerCase().includes(lower) || (v.definition ?? "").toLowerCase().includes(lower))
      .map((v) => {
        const field = v.word.toLowerCase().includes(lower) ? "word" : (v.translation ?? "").toLowerCase().includes(lower) ? "translation" : "definition";
        return { id: v.id, word: v.word, translation: v.translation, snippet: snippet(String(v[field as keyof VocabularyItem] ?? v.word), q), matchField: field };
      });
    return { query: q, notes: noteHits, vocabulary: vocabHits, tags: [], truncated: false };
  },
  stats_dashboard: ({ days }) => {
    const all = [...notes.values()];
    const counts = (days as string[]).map((d) => writing.get(d) ?? 0);
    return {
      totalNotes: all.length, totalWords: all.reduce((s, n) => s + n.wordCount, 0),
      totalCharacters: all.reduce((s, n) => s + n.charCount, 0), vocabularyTotal: vocabulary.length,
      vocabularyNew: vocabulary.filter((v) => v.status === "new").length,
      vocabularyLearning: vocabulary.filter((v) => v.status === "learning").length,
      vocabularyDifficult: 0, vocabularyLearned: 0,
      vocabularyFavorites: vocabulary.filter((v) => v.isFavorite).length, dueForReview: 3,
      wordsWrittenToday: counts.at(-1) ?? 0, activeDaysThisWeek: counts.filter((c) => c > 0).length,
      recentNotes: (handlers.notes_list({}) as NoteSummary[]).slice(0, 6),
      recentVocabulary: vocabulary.slice(0, 8), recentLookups: ["resilient", "meticulous", "cope", "thrive"],
    };
  },
  stats_daily: ({ days }) => (days as string[]).map((day) => ({ day, words: writing.get(day) ?? 0 })),
  settings_get: () => settings,
  settings_update: ({ patch }) => {
    settings = { ...settings, ...Object.fromEntries(Object.entries(patch).filter(([, v]) => v != null)) };
    settings.editorFontSize = Math.min(24, Math.max(14, settings.editorFontSize));
    settings.autosaveIntervalMs = Math.min(10000, Math.max(300, settings.autosaveIntervalMs));
    return settings;
  },
  settings_reset: () => (settings = { ...DEFAULT_SETTINGS }),
  settings_storage_info: () => ({ appVersion: "1.0.3", databasePath: "/home/learner/.local/share/app.tessavol.desktop/users/demo/tessavol.db", databaseBytes: 1_482_752, dictionaryCacheEntries: 214, translationCacheEntries: 96 }),
  settings_clear_cache: () => ({ ...(handlers.settings_storage_info({}) as object), dictionaryCacheEntries: 0, translationCacheEntries: 0 }),
  check_for_update: () => { throw "Command check_for_update not found"; },
  // The look-up history and the review count the navigation and the dictionary panel ask for at once.
  review_due_count: () => 0,
  dictionary_recent: () => [],
  dictionary_top_searched: () => [],
  dictionary_suggest: () => [],
  dictionary_clear_history: () => null,
  "plugin:dialog|open": (options) => {
    const name = options.filters?.[0]?.name ?? "";
    if (name.startsWith("Media")) return "/home/learner/Music/episode-12.mp3";
    if (name.startsWith("Readable")) return new URLSearchParams(location.search).get("open") ?? "/home/learner/Books/lighthouse.txt";
    return "/home/learner/Documents/imported.md";
  },
  "plugin:dialog|save": (options) => `/home/learner/Documents/${options.defaultPath}`,
  "plugin:dialog|message": () => null,
  "plugin:opener|open_url": () => null,
  "plugin:window|inner_size": () => ({ width: innerWidth, height: innerHeight }),
  "plugin:window|outer_position": () => ({ x: 100, y: 80 }),
  "plugin:window|is_maximized": () => false,
  "plugin:window|is_decorated": () => false,
  "plugin:window|is_always_on_top": () => false,
  ...vocabularyStandIn(() => settings),
  "plugin:window|current_monitor": () => ({ name: "mock", size: { width: 1920, height: 1080 }, position: { x: 0, y: 0 }, workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } }, scaleFactor: 1 }),
};

const failing = new Set((new URLSearchParams(location.search).get("fail") ?? "").split(",").filter(Boolean));

const mockBridge: Bridge = {
  async invoke(name, args = {}) {
    await new Promise((resolve) => setTimeout(resolve, 40));
    if (failing.has(name)) {
      fail("PROVIDER_UNAVAILABLE", "Service is temporarily unavailable: the mock was asked to fail", true);
    }
    const handler = handlers[name];
    if (handler) return structuredClone(handler(args));
    if (name.startsWith("plugin:window|")) return null;
    throw `Command ${name} not found`;
  },
  listen: () => () => {},
};

window.__TESSAVOL__ = mockBridge;
