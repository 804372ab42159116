import { afterEach, describe, expect, it } from "vitest";
import { fileFilter } from "../../src/ipc/dialog";
import { useSettings } from "../../src/stores/settings";

const withLanguage = (uiLanguage: "en" | "uz") => useSettings.setState({ settings: { uiLanguage } as never });

describe("the file dialogs' filters", () => {
  afterEach(() => useSettings.setState({ settings: null }));

  it.each([
    { kind: "media" as const, en: "Media files (Audio & Video)", uz: "Media fayllar (audio va video)" },
    { kind: "readable" as const, en: "Readable files (PDF & text)", uz: "Oʻqiladigan fayllar (PDF va matn)" },
    { kind: "plainText" as const, en: "Plain text", uz: "Oddiy matn" },
    { kind: "backup" as const, en: "Varnu backup", uz: "Varnu zaxirasi" },
    { kind: "database" as const, en: "SQLite database", uz: "SQLite maʼlumotlar bazasi" },
  ])("$kind is named in the interface language", ({ kind, en, uz }) => {
    withLanguage("en");
    expect(fileFilter(kind).name).toBe(en);
    withLanguage("uz");
    expect(fileFilter(kind).name).toBe(uz);
  });

  it("keep their file types in every language", () => {
    withLanguage("uz");
    expect(fileFilter("backup").extensions).toEqual(["json"]);
    expect(fileFilter("media").extensions).toContain("mp3");
  });
});
