// Search snippets arrive with the matched text between "‹‹" and "››".

export interface SnippetPart {
  text: string;
  marked: boolean;
}

const OPEN = "‹‹";
const CLOSE = "››";

export function snippetParts(snippet: string): SnippetPart[] {
  const parts: SnippetPart[] = [];
  let rest = snippet;
  while (rest.length > 0) {
    const open = rest.indexOf(OPEN);
    const close = open < 0 ? -1 : rest.indexOf(CLOSE, open + OPEN.length);
    if (open < 0 || close < 0) {
      parts.push({ text: rest, marked: false });
      break;
    }
    if (open > 0) parts.push({ text: rest.slice(0, open), marked: false });
    parts.push({ text: rest.slice(open + OPEN.length, close), marked: true });
    rest = rest.slice(close + CLOSE.length);
  }
  return parts.filter((part) => part.text.length > 0);
}
