import type { Language } from "../i18n";
import { formatNumber } from "../i18n/formats";

/** A file or database size as people read it: bytes, then KB and MB with one decimal, written
 *  with the language's decimal mark ("22.7 KB", "22,7 KB"). */
export function formatBytes(value: number, language: Language): string {
  if (value < 1024) return `${value} B`;
  if (value < 1024 * 1024) return `${formatNumber(value / 1024, language, 1)} KB`;
  return `${formatNumber(value / 1024 / 1024, language, 1)} MB`;
}
