import { describe, expect, it } from "vitest";
import { noteExportName } from "../src/lib/fileNames";

describe("default name of an exported note", () => {
  it.each([
    { title: "My morning routine", ext: "md", name: "My morning routine.md" },
    { title: "Essay: cities / climate?", ext: "md", name: "Essay- cities - climate-.md" },
    { title: 'a\\b/c:d*e?f"g<h>i|j', ext: "txt", name: "a-b-c-d-e-f-g-h-i-j.txt" },
    { title: "a::**b", ext: "txt", name: "a-b.txt" },
    { title: "  lots   of\tspace\n here  ", ext: "md", name: "lots of space here.md" },
    { title: "", ext: "md", name: "note.md" },
    { title: "   ", ext: "txt", name: "note.txt" },
    { title: "x".repeat(61), ext: "md", name: `${"x".repeat(60)}.md` },
    { title: "ö".repeat(70), ext: "md", name: `${"ö".repeat(60)}.md` },
    { title: "😀".repeat(61), ext: "txt", name: `${"😀".repeat(60)}.txt` },
    { title: "///", ext: "md", name: "-.md" },
  ] as const)("$title gives $name", ({ title, ext, name }) => {
    expect(noteExportName(title, ext)).toBe(name);
  });
});
