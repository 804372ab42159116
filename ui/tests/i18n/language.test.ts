import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The page's storage as a plain map, like the window's.
function storage(entries: Record<string, string> = {}) {
  const kept = new Map(Object.entries(entries));
  return {
    getItem: (key: string) => kept.get(key) ?? null,
    setItem: (key: string, value: string) => void kept.set(key, value),
    kept,
  };
}

// A fresh page: the modules read the storage anew.
async function page(entries?: Record<string, string>) {
  const stored = storage(entries);
  vi.stubGlobal("localStorage", stored);
  vi.resetModules();
  const i18n = await import("../../src/i18n");
  const { useSettings } = await import("../../src/stores/settings");
  return { i18n, useSettings, stored };
}

describe("the first screen's language", () => {
  beforeEach(() => vi.resetModules());
  afterEach(() => vi.unstubAllGlobals());

  it.each<{ kept: Record<string, string>; language: string }>([
    { kept: {}, language: "en" },
    { kept: { "varnu.uiLanguage": "uz" }, language: "uz" },
    { kept: { "varnu.uiLanguage": "en" }, language: "en" },
    { kept: { "varnu.uiLanguage": "fr" }, language: "en" },
  ])("before the settings are read is the kept $kept", async ({ kept, language }) => {
    const { i18n } = await page(kept);
    expect(i18n.currentLanguage()).toBe(language);
    expect(i18n.t("nav.settings")).toBe(language === "uz" ? "Sozlamalar" : "Settings");
  });

  it("follows the settings once they are read, and is kept for the next start", async () => {
    const { i18n, useSettings, stored } = await page({ "varnu.uiLanguage": "en" });
    useSettings.setState({ settings: { uiLanguage: "uz" } as never });
    expect(i18n.currentLanguage()).toBe("uz");
    i18n.rememberLanguage(i18n.currentLanguage());
    expect(stored.kept.get(i18n.LANGUAGE_KEY)).toBe("uz");
    const next = await page(Object.fromEntries(stored.kept));
    expect(next.i18n.currentLanguage()).toBe("uz");
  });

  it("is English when the storage is out of reach", async () => {
    vi.stubGlobal("localStorage", { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("denied"); } });
    const i18n = await import("../../src/i18n");
    expect(i18n.currentLanguage()).toBe("en");
    expect(() => i18n.rememberLanguage("uz")).not.toThrow();
  });
});
