// What the learner selected in a page of text, with the sentence around it.
import { sentenceAround } from "./text";

export const MAX_SELECTION = 80;
/** Longer selections can still be translated. */
export const MAX_TRANSLATION = 500;
const MAX_PHRASE_WORDS = 3;

/** A word or a short phrase is looked up in the dictionary; a longer selection only translated. */
export function canLookUp(text: string): boolean {
  return text.length <= MAX_SELECTION && /\p{L}/u.test(text) && text.split(" ").length <= MAX_PHRASE_WORDS;
}

export interface SelectedText {
  word: string;
  context: string;
  rect: DOMRect;
}

/** The blocks a sentence never crosses: a marked block (a PDF page, a text paragraph) or a
 *  paragraph, list item, heading or quotation of a note. */
const BLOCKS = "[data-block], p, li, h1, h2, h3, blockquote";

/** The text of a block as read aloud: line breaks (a PDF's <br>, a text file's wrapped lines)
 *  count as spaces. Also answers where `stop` (a text node) begins in that text. */
function blockText(block: Element, stop: Node): { text: string; stopAt: number } {
  let text = "";
  let stopAt = -1;
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeName === "BR") text += " ";
    if (node.nodeType !== Node.TEXT_NODE) continue;
    if (node === stop) stopAt = text.length;
    text += (node as Text).data;
  }
  return { text: text.replace(/\n/g, " "), stopAt };
}

/** The selected text inside `container`, and the sentence around it inside its block; nothing
 *  when the selection is empty, elsewhere or longer than a look-up takes. */
export function readSelection(container: HTMLElement, limit = MAX_SELECTION): SelectedText | null {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!container.contains(range.commonAncestorContainer)) return null;
  const word = selection.toString().replace(/\s+/g, " ").trim();
  if (!word || word.length > limit) return null;
  const start = range.startContainer;
  const block = (start.nodeType === Node.ELEMENT_NODE ? (start as Element) : start.parentElement)?.closest(BLOCKS);
  let context = word;
  if (block && start.nodeType === Node.TEXT_NODE) {
    const { text, stopAt } = blockText(block, start);
    const offset = stopAt + range.startOffset;
    if (stopAt >= 0) context = sentenceAround(text, offset, offset + word.length).replace(/\s+/g, " ");
  }
  return { word, context, rect: range.getBoundingClientRect() };
}
