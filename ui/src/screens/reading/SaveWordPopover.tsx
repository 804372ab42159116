import { BookmarkPlus, X } from "lucide-react";
import { useEffect, useState, type RefObject } from "react";
import { saveWord } from "../../stores/vocabulary";
import { sentenceAround } from "../../lib/text";
import { attempt, notify } from "../../stores/notices";

interface Selected {
  word: string;
  context: string;
  x: number;
  y: number;
}

const MAX_SELECTION = 80;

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

/** The selected text, and the sentence around it inside its block (a paragraph or a PDF page). */
function readSelection(container: HTMLElement): Omit<Selected, "x" | "y"> & { rect: DOMRect } | null {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!container.contains(range.commonAncestorContainer)) return null;
  const word = selection.toString().replace(/\s+/g, " ").trim();
  if (!word || word.length > MAX_SELECTION) return null;
  const start = range.startContainer;
  const block = (start.nodeType === Node.ELEMENT_NODE ? (start as Element) : start.parentElement)?.closest("[data-block]");
  let context = word;
  if (block && start.nodeType === Node.TEXT_NODE) {
    const { text, stopAt } = blockText(block, start);
    const offset = stopAt + range.startOffset;
    if (stopAt >= 0) context = sentenceAround(text, offset, offset + word.length).replace(/\s+/g, " ");
  }
  return { word, context, rect: range.getBoundingClientRect() };
}

export function SaveWordPopover({ container }: { container: RefObject<HTMLDivElement | null> }) {
  const [selected, setSelected] = useState<Selected | null>(null);
  const [translation, setTranslation] = useState("");
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const onMouseUp = () => {
      setTimeout(() => {
        const found = readSelection(element);
        if (!found) return;
        setTranslation("");
        setSelected({ word: found.word, context: found.context, x: found.rect.left + found.rect.width / 2, y: found.rect.bottom });
      });
    };
    element.addEventListener("mouseup", onMouseUp);
    return () => element.removeEventListener("mouseup", onMouseUp);
  }, [container]);

  useEffect(() => {
    if (!selected) return;
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && setSelected(null);
    const onPress = () => setSelected(null);
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onPress);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onPress);
    };
  }, [selected]);

  if (!selected) return null;
  const save = async () => {
    setSaving(true);
    const item = await attempt(() =>
      saveWord({
        word: selected.word,
        contextSentence: selected.context || undefined,
        translation: translation.trim() || undefined,
      }),
    );
    setSaving(false);
    if (item) {
      notify(`Saved “${item.word}” to your vocabulary`);
      setSelected(null);
      window.getSelection()?.removeAllRanges();
    }
  };
  const left = Math.min(Math.max(selected.x - 170, 12), window.innerWidth - 352);
  const top = Math.min(selected.y + 10, window.innerHeight - 230);
  return (
    <form
      className="popover save-word"
      style={{ left, top }}
      onMouseDown={(e) => e.stopPropagation()}
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
      aria-label="Save word"
    >
      <div className="save-word__head">
        <input
          className="save-word__word"
          value={selected.word}
          onChange={(e) => setSelected({ ...selected, word: e.target.value })}
          aria-label="Word"
        />
        <button type="button" className="icon-button" onClick={() => setSelected(null)} aria-label="Close">
          <X size={15} />
        </button>
      </div>
      {selected.context && selected.context !== selected.word && (
        <p className="save-word__context">{selected.context}</p>
      )}
      <input
        className="input"
        value={translation}
        onChange={(e) => setTranslation(e.target.value)}
        placeholder="Translation (optional)"
        aria-label="Translation"
      />
      <button type="submit" className="button button--primary" disabled={saving || !selected.word.trim()} autoFocus>
        <BookmarkPlus size={15} /> {saving ? "Saving…" : "Save to vocabulary"}
      </button>
    </form>
  );
}
