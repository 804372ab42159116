// The interface's own texts in English and Uzbek. A text is named by its key; `{name}` marks are
// filled from the values given. Counted texts have a ".one" and an ".other" form.
import { useCallback } from "react";
import { useSettings } from "../stores/settings";
import { en, type MessageKey } from "./en";
import { uz } from "./uz";

export type Language = "en" | "uz";
export type { MessageKey };
export type Values = Record<string, string | number>;
export type Translate = (key: MessageKey, values?: Values) => string;

export const TABLES: Record<Language, Record<MessageKey, string>> = { en, uz };

/** The locale used for numbers and dates in each interface language. */
export const LOCALES: Record<Language, string> = { en: "en-GB", uz: "uz-Latn-UZ" };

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
  return translate(language, `${base}.${form}` as MessageKey, { ...values, count: count.toLocaleString(LOCALES[language]) });
}

/** The interface language of the settings as loaded; English until they arrive. */
export function currentLanguage(): Language {
  return useSettings.getState().settings?.uiLanguage ?? "en";
}

/** For stores and other code outside components: the text in the current language. */
export const t: Translate = (key, values) => translate(currentLanguage(), key, values);
export const tc = (base: string, count: number, values?: Values) => translateCount(currentLanguage(), base, count, values);

export function useLanguage(): Language {
  return useSettings((s) => s.settings?.uiLanguage ?? "en");
}

/** The text functions for the current language; components re-render when it changes. */
export function useT() {
  const language = useLanguage();
  const tr = useCallback<Translate>((key, values) => translate(language, key, values), [language]);
  const count = useCallback((base: string, n: number, values?: Values) => translateCount(language, base, n, values), [language]);
  const number = useCallback((n: number) => n.toLocaleString(LOCALES[language]), [language]);
  return { t: tr, tc: count, n: number, language, locale: LOCALES[language] };
}
