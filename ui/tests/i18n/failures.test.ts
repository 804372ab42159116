import { describe, expect, it } from "vitest";
import { failureText } from "../../src/i18n/failures";
import { countabilityName, partOfSpeechFromName, partOfSpeechName, tagName, attributionName } from "../../src/i18n/names";
import { ERROR_CODES, type ErrorCode } from "../../src/ipc/failure";

// One native answer per code, as the native side words it, with what each language shows.
const BY_CODE: { code: ErrorCode; message: string; en: string; uz: string }[] = [
  {
    code: "DATABASE",
    message: "Could not read or write local data: database is locked",
    en: "Could not read or write local data: database is locked",
    uz: "Kompyuterdagi maʼlumotlarni oʻqib yoki yozib boʻlmadi: database is locked",
  },
  { code: "NOT_FOUND", message: "That note could not be found", en: "That note could not be found", uz: "Bu yozuv topilmadi" },
  {
    code: "VALIDATION",
    message: "A speaking message needs a role.",
    en: "Request: A speaking message needs a role.",
    uz: "Soʻrov bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A speaking message needs a role.",
  },
  { code: "DUPLICATE", message: "The record is already in use", en: "That is already in use.", uz: "Bu allaqachon band." },
  {
    code: "OFFLINE",
    message: "No internet connection: could not reach the network",
    en: "No internet connection. Check your connection and try again.",
    uz: "Internetga ulanib boʻlmadi. Aloqani tekshirib, qaytadan urinib koʻring.",
  },
  {
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: the service did not respond in time",
    en: "The online service is not answering right now. Please try again in a moment.",
    uz: "Onlayn xizmat hozir javob bermayapti. Birozdan soʻng qaytadan urinib koʻring.",
  },
  { code: "NO_RESULT", message: 'No result for "zzyzx"', en: "No result for “zzyzx”", uz: "“zzyzx” boʻyicha hech narsa topilmadi" },
  {
    code: "BAD_RESPONSE",
    message: "Unexpected response from provider: the dictionary sent a response we could not read",
    en: "The online service sent an answer that could not be read. Please try again.",
    uz: "Onlayn xizmat tushunib boʻlmaydigan javob yubordi. Qaytadan urinib koʻring.",
  },
  {
    code: "QUOTA",
    message: "Daily free-translation limit reached: the free translation service is rate limiting us",
    en: "The online service's limit is reached for now. Please try again later.",
    uz: "Onlayn xizmatdan foydalanish chegarasiga yetildi. Keyinroq qaytadan urinib koʻring.",
  },
  {
    code: "IO",
    message: "File operation failed: Permission denied",
    en: "File operation failed: Permission denied",
    uz: "Fayl bilan ishlab boʻlmadi: Permission denied",
  },
  {
    code: "INVALID_BACKUP",
    message: "Backup file is not valid: That backup was made by a newer version of Tessavol (format 9). Please update first.",
    en: "Backup file is not valid: That backup was made by a newer version of Tessavol (format 9). Please update first.",
    uz: "Zaxira fayli yaroqsiz: That backup was made by a newer version of Tessavol (format 9). Please update first.",
  },
  {
    code: "INTERNAL",
    message: "Something went wrong: internal lock was poisoned by an earlier failure",
    en: "Something went wrong: internal lock was poisoned by an earlier failure",
    uz: "Nimadir xato ketdi: internal lock was poisoned by an earlier failure",
  },
];

describe("a failed command in the interface language", () => {
  it("has a case for every code", () => {
    expect(BY_CODE.map((c) => c.code).sort()).toEqual([...ERROR_CODES].sort());
  });

  it.each(BY_CODE)("$code in English", ({ code, message, en }) => {
    expect(failureText({ code, message }, "en")).toBe(en);
  });

  it.each(BY_CODE)("$code in Uzbek", ({ code, message, uz }) => {
    expect(failureText({ code, message }, "uz")).toBe(uz);
  });

  it.each([
    {
      code: "VALIDATION" as const,
      message: "Add a Gemini API key in Settings to practise with the AI teacher.",
      en: "Add a Gemini API key in Settings to practise with the AI teacher.",
      uz: "AI oʻqituvchi bilan mashq qilish uchun Sozlamalarda Gemini API kalitini kiriting.",
    },
    {
      code: "VALIDATION" as const,
      message: "That folder name is too long.",
      en: "That folder name is too long.",
      uz: "Jild nomi juda uzun.",
    },
    {
      code: "PROVIDER_UNAVAILABLE" as const,
      message: "Service is temporarily unavailable: AI review is not configured. This word can still use local review exercises.",
      en: "AI review is not set up. This word can still use the exercises on this computer.",
      uz: "AI tekshiruvi sozlanmagan. Bu soʻz uchun kompyuterdagi mashqlardan foydalanish mumkin.",
    },
    {
      code: "INVALID_BACKUP" as const,
      message: "Backup file is not valid: That file is not a Tessavol backup.",
      en: "That file is not a Varnu backup.",
      uz: "Bu fayl Varnu zaxirasi emas.",
    },
    {
      code: "NOT_FOUND" as const,
      message: "A selected vocabulary word could not be found",
      en: "That word could not be found",
      uz: "Bu soʻz topilmadi",
    },
    {
      code: "NOT_FOUND" as const,
      message: "Vocabulary word 42 could not be found",
      en: "Vocabulary word 42 could not be found",
      uz: "Vocabulary word 42 topilmadi",
    },
    {
      code: "DUPLICATE" as const,
      message: 'The folder name "Verbs" is already in use',
      en: "The folder name “Verbs” is already in use",
      uz: "“Verbs” nomli jild allaqachon bor",
    },
    { code: "DUPLICATE" as const, message: "That email is already in use", en: "That email is already in use", uz: "Bu elektron pochta allaqachon roʻyxatdan oʻtgan" },
    { code: "NO_RESULT" as const, message: 'No result for ""', en: "No result for “”", uz: "“” boʻyicha hech narsa topilmadi" },
  ])("a fixed text is recognised: $message", ({ code, message, en, uz }) => {
    expect(failureText({ code, message }, "en")).toBe(en);
    expect(failureText({ code, message }, "uz")).toBe(uz);
  });

  it.each([
    { command: "notes_update", en: "Note: A note needs a body.", uz: "Yozuv bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
    { command: "vocabulary_save", en: "Word: A note needs a body.", uz: "Soʻz bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
    { command: "speaking_send_message", en: "Speaking practice: A note needs a body.", uz: "Gapirish mashgʻuloti bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
    { command: "auth_register", en: "Account: A note needs a body.", uz: "Hisob bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
    { command: "plugin:dialog|save", en: "File: A note needs a body.", uz: "Fayl bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
    { command: "stats_daily", en: "Request: A note needs a body.", uz: "Soʻrov bilan bogʻliq amalni bajarib boʻlmadi. Tafsilot: A note needs a body." },
  ])("an unknown refusal of $command names what failed and keeps the native text as a detail", ({ command, en, uz }) => {
    const failure = { code: "VALIDATION" as const, message: "A note needs a body.", command };
    expect(failureText(failure, "en")).toBe(en);
    expect(failureText(failure, "uz")).toBe(uz);
  });

  it("a known refusal reads the same from any command", () => {
    expect(failureText({ code: "VALIDATION", message: "Enter your password.", command: "auth_login" }, "uz")).toBe("Parolingizni kiriting.");
  });

  it("keeps the shell's plain-text refusal as the detail", () => {
    expect(failureText({ code: "INTERNAL", message: "Command notes_gett not found" }, "uz")).toBe(
      "Nimadir xato ketdi: Command notes_gett not found",
    );
  });

  it("shows the native text for a code it does not know", () => {
    expect(failureText({ code: "TEAPOT" as ErrorCode, message: "short and stout" }, "uz")).toBe("short and stout");
  });
});

describe("names kept in English by the native side", () => {
  it.each([
    { tag: { id: "tag-sys-new", name: "New" }, en: "New", uz: "Yangi" },
    { tag: { id: "tag-sys-difficult", name: "Difficult" }, en: "Difficult", uz: "Qiyin" },
    { tag: { id: "tag-sys-important", name: "Important" }, en: "Important", uz: "Muhim" },
    { tag: { id: "tag-sys-learned", name: "Learned" }, en: "Learned", uz: "Oʻrganilgan" },
    { tag: { id: "0b7f3c2e-7a64-4c1e-9a55-2f8a4c6d1e90", name: "Important" }, en: "Important", uz: "Important" },
  ])("tag $tag.id named $tag.name", ({ tag, en, uz }) => {
    expect(tagName(tag, "en")).toBe(en);
    expect(tagName(tag, "uz")).toBe(uz);
  });

  it.each([
    { pos: "noun", uz: "ot" },
    { pos: " Verb ", uz: "feʼl" },
    { pos: "adj", uz: "sifat" },
    { pos: "phrasal verb", uz: "frazali feʼl" },
    { pos: "exclamation", uz: "undov" },
    { pos: "abbreviation", uz: "abbreviation" },
    { pos: "", uz: "" },
  ])("part of speech “$pos”", ({ pos, uz }) => {
    expect(partOfSpeechName(pos, "uz")).toBe(uz);
  });

  it.each([
    { typed: "sifat", language: "uz" as const, stored: "adjective" },
    { typed: " Feʼl ", language: "uz" as const, stored: "verb" },
    { typed: "ot", language: "uz" as const, stored: "noun" },
    { typed: "frazali feʼl", language: "uz" as const, stored: "phrasal verb" },
    { typed: "sif", language: "uz" as const, stored: "sif" },
    { typed: "adjective", language: "uz" as const, stored: "adjective" },
    { typed: "noun", language: "en" as const, stored: "noun" },
    { typed: "", language: "uz" as const, stored: "" },
  ])("the part of speech typed as “$typed” in $language is stored as “$stored”", ({ typed, language, stored }) => {
    expect(partOfSpeechFromName(typed, language)).toBe(stored);
  });

  it.each([
    { mark: "countable", en: "countable", uz: "sanaladigan" },
    { mark: "uncountable", en: "uncountable", uz: "sanalmaydigan" },
    { mark: "countable, uncountable", en: "countable, uncountable", uz: "sanaladigan, sanalmaydigan" },
    { mark: "usually plural", en: "usually plural", uz: "usually plural" },
  ])("countability “$mark”", ({ mark, en, uz }) => {
    expect(countabilityName(mark, "en")).toBe(en);
    expect(countabilityName(mark, "uz")).toBe(uz);
  });

  it("names the offline dictionary and leaves other sources as they are", () => {
    expect(attributionName("Tessavol offline dictionary", "uz")).toBe("Tessavol oflayn lugʻati");
    expect(attributionName("Tessavol offline dictionary", "en")).toBe("Tessavol offline dictionary");
    expect(attributionName("Wiktionary", "uz")).toBe("Wiktionary");
  });
});
