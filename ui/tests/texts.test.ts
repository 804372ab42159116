import { describe, expect, it } from "vitest";
import { fill, type TextTable } from "../src/lib/texts";
import { ACCOUNT_TEXTS } from "../src/screens/account/texts";
import { BACKUP_TEXTS } from "../src/screens/backup/texts";
import { STUDIO_TEXTS } from "../src/screens/studio/texts";

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe.each([
  { name: "studio", table: STUDIO_TEXTS as TextTable },
  { name: "account", table: ACCOUNT_TEXTS as TextTable },
  { name: "backup", table: BACKUP_TEXTS as TextTable },
])("the $name texts", ({ table }) => {
  it("have both languages filled with the same placeholders", () => {
    for (const [key, { en, uz }] of Object.entries(table)) {
      expect(en.trim(), key).not.toBe("");
      expect(uz.trim(), key).not.toBe("");
      expect(placeholders(uz), key).toEqual(placeholders(en));
    }
  });
  it("write the Uzbek oʻ and gʻ with the turned comma and never an ASCII apostrophe", () => {
    for (const [key, { uz }] of Object.entries(table)) {
      expect(uz, key).not.toMatch(/[og]['‘’`]/i);
      expect(uz, key).not.toContain("'");
    }
  });
});

describe("placeholders", () => {
  it("are filled by name and left as written when missing", () => {
    expect(fill("{a} and {b}", { a: 1 })).toBe("1 and {b}");
    expect(fill("plain")).toBe("plain");
  });
});
