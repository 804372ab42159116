// Every word a component shows comes from the language tables: a text written straight into a
// component's markup would stay English in Uzbek. The components are read as source, and each
// text node and each shown attribute written as a literal is checked for letters.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const SOURCE = join(__dirname, "../../src");

/** Attributes a learner reads or hears. */
const SHOWN_ATTRIBUTES = new Set(["placeholder", "title", "aria-label", "alt", "label", "aria-description", "aria-placeholder"]);

/** Words that are the same in both languages: names of products and services, and the keys of
 *  the keyboard as they are printed on it. (A single letter is a key, a unit or a logo.) */
const ALLOWED_WORDS = new Set(["Varnu", "Gemini", "IELTS", "Ctrl", "Alt", "Shift", "Esc", "Space", "Enter"]);

/** Whole literals that are no words of either language: a sample address. */
const ALLOWED_TEXTS = new Set(["name@example.com"]);

function componentFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return componentFiles(path);
    return entry.name.endsWith(".tsx") ? [path] : [];
  });
}

/** A literal shows words when it has a word that is not allowed, and is not allowed as a whole. */
const showsWords = (text: string) =>
  !ALLOWED_TEXTS.has(text.trim()) && (text.match(/\p{L}{2,}/gu) ?? []).some((word) => !ALLOWED_WORDS.has(word));

/** The literal texts of a component's markup, each with its line. */
export function literalTexts(file: string, source: string): string[] {
  const tree = ts.createSourceFile(file, source, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
  const found: string[] = [];
  const report = (node: ts.Node, text: string) => {
    if (showsWords(text)) found.push(`${relative(SOURCE, file)}:${tree.getLineAndCharacterOfPosition(node.getStart()).line + 1}: ${text.trim()}`);
  };
  // The literal texts an expression may give: a string, a template's fixed parts, either side of
  // a choice (a ? "x" : "y", a && "x", a ?? "x").
  const literals = (node: ts.Node | undefined): string[] => {
    if (!node) return [];
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return [node.text];
    if (ts.isTemplateExpression(node)) return [[node.head.text, ...node.templateSpans.map((span) => span.literal.text)].join(" ")];
    if (ts.isParenthesizedExpression(node) || ts.isJsxExpression(node)) return literals(node.expression);
    if (ts.isConditionalExpression(node)) return [...literals(node.whenTrue), ...literals(node.whenFalse)];
    if (ts.isBinaryExpression(node) && [ts.SyntaxKind.AmpersandAmpersandToken, ts.SyntaxKind.BarBarToken, ts.SyntaxKind.QuestionQuestionToken].includes(node.operatorToken.kind)) {
      return literals(node.right);
    }
    return [];
  };
  const visit = (node: ts.Node) => {
    if (ts.isJsxText(node)) report(node, node.text);
    if (ts.isJsxExpression(node) && (ts.isJsxElement(node.parent) || ts.isJsxFragment(node.parent))) {
      for (const text of literals(node)) report(node, text);
    }
    if (ts.isJsxAttribute(node) && SHOWN_ATTRIBUTES.has(node.name.getText(tree))) {
      for (const text of literals(node.initializer)) report(node, text);
    }
    ts.forEachChild(node, visit);
  };
  visit(tree);
  return found;
}

describe("the components' texts", () => {
  it("all come from the language tables", () => {
    const found = componentFiles(SOURCE).flatMap((file) => literalTexts(file, readFileSync(file, "utf8")));
    expect(found).toEqual([]);
  }, 60_000); // Parsing every component takes a few seconds on a busy machine.

  it.each([
    { markup: "<button>Clear filters</button>", found: 1 },
    { markup: "<input placeholder=\"e.g. meticulous\" />", found: 1 },
    { markup: "<span title={\"Words\"} aria-label='Close' />", found: 2 },
    { markup: "<p>{\"Plain text\"}</p>", found: 1 },
    { markup: "<title>{`${day}: ${count} words`}</title>", found: 1 },
    { markup: "<kbd>Ctrl K</kbd>", found: 0 },
    { markup: "<p>5 s</p>", found: 0 },
    { markup: "<p>{open ? \"Open\" : t(\"common.close\")}</p>", found: 1 },
    { markup: "<><b title={busy && \"Saving\"} />{failed && \"Not saved\"}</>", found: 2 },
    { markup: "<p>{t(\"notes.title\")} · {count} ×</p>", found: 0 },
    { markup: "<span className=\"word-list__count\" data-word=\"kettle\">Varnu</span>", found: 0 },
  ])("are found in $markup", ({ markup, found }) => {
    expect(literalTexts(join(SOURCE, "Sample.tsx"), `const x = ${markup};`)).toHaveLength(found);
  });
});
