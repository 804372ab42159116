// Interface texts in English and Uzbek: each screen keeps a table of its own texts, looked up by
// key in the learner's chosen interface language.
import { useSettings } from "../stores/settings";

export type Language = "en" | "uz";
export type TextTable = Record<string, { en: string; uz: string }>;
export type Vars = Record<string, string | number>;
export type Translate<K extends string> = (key: K, vars?: Vars) => string;

/** Fills "{name}" placeholders; a placeholder without a value stays as written. */
export function fill(text: string, vars?: Vars): string {
  if (!vars) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in vars ? String(vars[name]) : whole));
}

export function textsFor<T extends TextTable>(table: T, language: Language): Translate<Extract<keyof T, string>> {
  return (key, vars) => fill(table[key][language], vars);
}

/** The lookup for the current interface language; re-renders when the learner switches it. */
export function useTexts<T extends TextTable>(table: T): Translate<Extract<keyof T, string>> {
  const language = useSettings((s) => s.settings?.uiLanguage ?? "en");
  return textsFor(table, language);
}

/** The same lookup outside components (stores, notices). */
export function currentTexts<T extends TextTable>(table: T): Translate<Extract<keyof T, string>> {
  return textsFor(table, useSettings.getState().settings?.uiLanguage ?? "en");
}
