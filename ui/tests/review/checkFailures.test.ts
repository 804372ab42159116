import { beforeEach, describe, expect, it } from "vitest";
import { failureText } from "../../src/i18n/failures";
import { CommandFailure, type IpcError } from "../../src/ipc/failure";
import { reportFailure, useNotices } from "../../src/stores/notices";

// A failed Check as the native "review answer" job answers it, with what the notice says in
// each language and whether it offers "Try again".
const CHECKS: (IpcError & { why: string; en: string; uz: string; retry: boolean })[] = [
  {
    why: "AI review not set up",
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: AI review is not configured. This word can still use local review exercises.",
    transient: true,
    en: "AI review is not set up. This word can still use the exercises on this computer.",
    uz: "AI tekshiruvi sozlanmagan. Bu soʻz uchun kompyuterdagi mashqlardan foydalanish mumkin.",
    retry: false,
  },
  {
    why: "an endpoint that is no HTTPS address",
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: the AI review endpoint must be a valid HTTPS address",
    transient: true,
    en: "AI review is not set up correctly. This word can still use the exercises on this computer.",
    uz: "AI tekshiruvi notoʻgʻri sozlangan. Bu soʻz uchun kompyuterdagi mashqlardan foydalanish mumkin.",
    retry: false,
  },
  {
    why: "a model name set up wrongly",
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: the AI review model is not configured correctly",
    transient: true,
    en: "AI review is not set up correctly. This word can still use the exercises on this computer.",
    uz: "AI tekshiruvi notoʻgʻri sozlangan. Bu soʻz uchun kompyuterdagi mashqlardan foydalanish mumkin.",
    retry: false,
  },
  {
    why: "the service's address refuses the connection",
    code: "OFFLINE",
    message: "No internet connection: could not reach the network",
    transient: true,
    en: "The answer-checking service could not be reached. Check your connection and try again.",
    uz: "Javoblarni tekshirish xizmatiga ulanib boʻlmadi. Aloqani tekshirib, qaytadan urinib koʻring.",
    retry: true,
  },
  {
    why: "the service does not answer in time",
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: the service did not respond in time",
    transient: true,
    en: "The answer-checking service is not answering right now. Please try again in a moment.",
    uz: "Javoblarni tekshirish xizmati hozir javob bermayapti. Birozdan soʻng qaytadan urinib koʻring.",
    retry: true,
  },
  {
    why: "the service answers HTTP 503",
    code: "PROVIDER_UNAVAILABLE",
    message: "Service is temporarily unavailable: the AI review service returned an error (503)",
    transient: true,
    en: "The answer-checking service is not answering right now. Please try again in a moment.",
    uz: "Javoblarni tekshirish xizmati hozir javob bermayapti. Birozdan soʻng qaytadan urinib koʻring.",
    retry: true,
  },
  {
    why: "the service answers HTTP 429",
    code: "QUOTA",
    message: "Daily free-translation limit reached: AI review is busy right now. Please try this answer again in a minute.",
    transient: true,
    en: "The answer-checking service is busy right now. Please try this answer again in a minute.",
    uz: "Javoblarni tekshirish xizmati hozir band. Bir daqiqadan soʻng bu javobni qaytadan tekshirib koʻring.",
    retry: true,
  },
  {
    why: "the service's evaluation is unreadable",
    code: "BAD_RESPONSE",
    message: "Unexpected response from provider: AI review returned an invalid evaluation",
    transient: false,
    en: "The answer-checking service sent an answer that could not be read. Skip this card for now.",
    uz: "Javoblarni tekshirish xizmati tushunib boʻlmaydigan javob yubordi. Hozircha bu kartani oʻtkazib yuboring.",
    retry: false,
  },
  {
    why: "the service answers HTTP 404",
    code: "BAD_RESPONSE",
    message: "Unexpected response from provider: the AI review service returned an unexpected response (404)",
    transient: false,
    en: "The answer-checking service sent an answer that could not be read. Skip this card for now.",
    uz: "Javoblarni tekshirish xizmati tushunib boʻlmaydigan javob yubordi. Hozircha bu kartani oʻtkazib yuboring.",
    retry: false,
  },
  {
    why: "the job could not complete",
    code: "INTERNAL",
    message: "Something went wrong: the review answer could not be completed",
    transient: false,
    en: "Something went wrong: the review answer could not be completed",
    uz: "Nimadir xato ketdi: the review answer could not be completed",
    retry: false,
  },
  {
    why: "an empty answer",
    code: "VALIDATION",
    message: "Type an answer before checking it.",
    transient: false,
    en: "Type an answer before checking it.",
    uz: "Tekshirishdan oldin javobni yozing.",
    retry: false,
  },
];

function reportCheck({ code, message, transient }: IpcError) {
  reportFailure(new CommandFailure("review_submit", { code, message, transient }), () => {});
  const [notice] = useNotices.getState().notices;
  return { failure: notice.failure!, retry: notice.retry !== undefined };
}

describe("a failed Check", () => {
  beforeEach(() => useNotices.setState({ notices: [] }));

  it.each(CHECKS)("says what failed in English: $why", (check) => {
    expect(failureText(reportCheck(check).failure, "en")).toBe(check.en);
  });

  it.each(CHECKS)("says what failed in Uzbek: $why", (check) => {
    expect(failureText(reportCheck(check).failure, "uz")).toBe(check.uz);
  });

  it.each(CHECKS)("offers Try again only where it can help: $why", (check) => {
    expect(reportCheck(check).retry).toBe(check.retry);
  });

  it("names the answer-checking service only for a Check: a look-up keeps the connection's text", () => {
    reportFailure(new CommandFailure("dictionary_lookup", { code: "OFFLINE", message: "No internet connection: could not reach the network", transient: true }), () => {});
    const [notice] = useNotices.getState().notices;
    expect(failureText(notice.failure!, "en")).toBe("No internet connection. Check your connection and try again.");
    expect(notice.retry).toBeDefined();
  });
});
