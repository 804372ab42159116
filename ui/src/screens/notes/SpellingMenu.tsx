import type { Editor } from "@tiptap/react";
import { useEffect, useState, type RefObject } from "react";
import { useT } from "../../i18n";
import { suggestionsFor } from "../../spell/client";

interface Menu { x: number; y: number; from: number; to: number; suggestions: string[] | null }

/** Right-click on an underlined word offers the checker's suggestions. */
export function SpellingMenu({ editor, area }: { editor: Editor; area: RefObject<HTMLElement | null> }) {
  const { t } = useT();
  const [menu, setMenu] = useState<Menu | null>(null);

  useEffect(() => {
    const dom = area.current;
    if (!dom) return;
    const onContextMenu = (event: MouseEvent) => {
      const target = (event.target as HTMLElement).closest<HTMLElement>(".misspelled");
      if (!target) return;
      event.preventDefault();
      const from = editor.view.posAtDOM(target, 0);
      const word = target.dataset.word ?? target.textContent ?? "";
      const placed = { x: event.clientX, y: event.clientY, from, to: from + word.length };
      setMenu({ ...placed, suggestions: null });
      void suggestionsFor(word).then((suggestions) => setMenu((m) => (m && m.from === from ? { ...m, suggestions } : m)));
    };
    const close = () => setMenu(null);
    dom.addEventListener("contextmenu", onContextMenu);
    window.addEventListener("mousedown", close);
    window.addEventListener("keydown", close);
    return () => {
      dom.removeEventListener("contextmenu", onContextMenu);
      window.removeEventListener("mousedown", close);
      window.removeEventListener("keydown", close);
    };
  }, [editor, area]);

  if (!menu) return null;
  const replace = (text: string) => {
    editor.chain().focus().insertContentAt({ from: menu.from, to: menu.to }, text).run();
    setMenu(null);
  };
  return (
    <div className="popover spelling-menu" style={{ left: menu.x, top: menu.y }} onMouseDown={(e) => e.stopPropagation()}>
      {menu.suggestions === null && <p className="muted">{t("notes.spellLooking")}</p>}
      {menu.suggestions?.length === 0 && <p className="muted">{t("notes.spellNone")}</p>}
      {menu.suggestions?.map((s) => (
        <button key={s} className="popover__item" onClick={() => replace(s)}>
          {s}
        </button>
      ))}
    </div>
  );
}
