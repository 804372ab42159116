/** A stored key as it may be shown: never in full, at most its last four characters. */
export function maskKey(key: string | null): string | null {
  if (key === null || key.trim() === "") return null;
  const chars = Array.from(key.trim());
  const tail = chars.length >= 12 ? chars.slice(-4).join("") : "";
  return `••••••••${tail}`;
}
