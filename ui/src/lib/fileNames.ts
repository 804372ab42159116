const FORBIDDEN_RUNS = /[\\/:*?"<>|]+/g;
const WHITE_SPACE_RUNS = /\s+/g;

/** The default file name offered when a note is exported. */
export function noteExportName(title: string, extension: "md" | "txt"): string {
  const cleaned = title.replace(FORBIDDEN_RUNS, "-").replace(WHITE_SPACE_RUNS, " ").trim();
  const cut = Array.from(cleaned).slice(0, 60).join("");
  return `${cut || "note"}.${extension}`;
}
