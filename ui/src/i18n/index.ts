// The interface's own texts in English and Uzbek. A text is named by its key; `{name}` marks are
// filled from the values given. Counted texts have a ".one" and an ".other" form.
import { useCallback } from "react";
import { useSettings } from "../stores/settings";
import { en, type MessageKey } from "./en";
import { formatDate, formatNumber, type DateStyle } from "./formats";
import { uz } from "./uz";

export type Language = "en" | "uz";
export type { MessageKey };
export type Values = Record<string, string | number>;
export type Translate = (key: MessageKey, values?: Values) => string;

export const TABLES: Record<Language, Record<MessageKey, string>> = { en, uz };

/** Where the page keeps the last interface language it showed, so that the first screen after a
 *  start is drawn in it before the settings are read. */
export const LANGUAGE_KEY = "varnu.uiLanguage";

let remembered: Language | undefined;

/** The language kept by the last start; English when none is kept or the storage is out of reach. */
export function rememberedLanguage(): Language {
  if (remembered === undefined) {
    try {
      remembered = localStorage.getItem(LANGUAGE_KEY) === "uz" ? "uz" : "en";
    } catch {
      remembered = "en";
    }
  }
  return remembered;
}

export function rememberLanguage(language: Language) {
  remembered = language;
  try {
    localStorage.setItem(LANGUAGE_KEY, language);
  } catch {
    // Without the page's storage the next start draws its first screen in English.
  }
}

export function fill(text: string, values?: Values): string {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (mark, name: string) => (name in values ? String(values[name]) : mark));
}

export function translate(language: Language, key: MessageKey, values?: Values): string {
  return fill(TABLES[language][key] ?? en[key], values);
}

/** A counted text: `count` is filled in, formatted for the language. */
export function translateCount(language: Language, base: string, count: number, values?: Values): string {
  const form = count === 1 ? "one" : "other";
  return translate(language, `${base}.${form}` as MessageKey, { ...values, count: formatNumber(count, language) });
}

/** The interface language of the settings as loaded; until they arrive, the one last shown. */
export function currentLanguage(): Language {
  return useSettings.getState().settings?.uiLanguage ?? rememberedLanguage();
}

/** For stores and other code outside components: the text in the current language. */
export const t: Translate = (key, values) => translate(currentLanguage(), key, values);
export const tc = (base: string, count: number, values?: Values) => translateCount(currentLanguage(), base, count, values);
export const numberText = (value: number) => formatNumber(value, currentLanguage());

export function useLanguage(): Language {
  return useSettings((s) => s.settings?.uiLanguage ?? rememberedLanguage());
}

/** The text functions for the current language; components re-render when it changes. */
export function useT() {
  const language = useLanguage();
  const tr = useCallback<Translate>((key, values) => translate(language, key, values), [language]);
  const count = useCallback((base: string, n: number, values?: Values) => translateCount(language, base, n, values), [language]);
  const number = useCallback((n: number) => formatNumber(n, language), [language]);
  const date = useCallback((when: number | Date, style: DateStyle) => formatDate(when, language, style), [language]);
  return { t: tr, tc: count, n: number, date, language };
}
