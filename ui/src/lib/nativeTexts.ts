// The native side writes some of what the learner reads as fixed English sentences, and keeps
// them that way because they are stored and compared. The page recognises those sentences and
// says them in its own words: a known sentence is its English form with `{name}` marks, and the
// marks' values are read back out of the text.
import { translate, type Language, type MessageKey, type Values } from "../i18n";

/** A native sentence (with `{name}` marks) and the key of the page's own text for it. */
export type KnownText = readonly [native: string, key: MessageKey];

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The values of `template`'s marks in `text`, or null when the text is not that sentence. A mark
 *  whose value is already known (`fixed`) must appear with exactly that value. */
export function readMarks(template: string, text: string, fixed: Values = {}): Values | null {
  const names: string[] = [];
  const pattern = template
    .split(/(\{\w+\})/)
    .map((part) => {
      const name = /^\{(\w+)\}$/.exec(part)?.[1];
      if (!name) return escape(part);
      if (name in fixed) return escape(String(fixed[name]));
      names.push(name);
      return "([\\s\\S]*)";
    })
    .join("");
  const found = new RegExp(`^${pattern}$`).exec(text);
  if (!found) return null;
  return { ...fixed, ...Object.fromEntries(names.map((name, i) => [name, found[i + 1]])) };
}

/** The page's text for a native sentence it knows, or null for one it doesn't. */
export function sayKnown(language: Language, known: readonly KnownText[], text: string, fixed?: Values): string | null {
  for (const [native, key] of known) {
    const values = readMarks(native, text, fixed);
    if (values) return translate(language, key, values);
  }
  return null;
}
