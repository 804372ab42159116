import type { Editor } from "@tiptap/react";
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { useT } from "../../i18n";
import { keepInside } from "../../lib/keepInside";
import { suggestionsFor } from "../../spell/client";

interface Menu { x: number; y: number; from: number; to: number; suggestions: string[] | null }

/** Right-click on an underlined word offers the checker's suggestions. */
export function SpellingMenu({ editor, area }: { editor: Editor; area: RefObject<HTMLElement | null> }) {
  const { t } = useT();
  const [menu, setMenu] = useState<Menu | null>(null);
  const box = useRef<HTMLDivElement>(null);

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

  // Placed once its size is known, and again when the suggestions change it.
  useLayoutEffect(() => {
    const element = box.current;
    if (!menu || !element) return;
    const { left, top } = keepInside(menu, element.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight });
    element.style.left = `${left}px`;
    element.style.top = `${top}px`;
  }, [menu]);

  if (!menu) return null;
  const replace = (text: string) => {
    editor.chain().focus().insertContentAt({ from: menu.from, to: menu.to }, text).run();
    setMenu(null);
  };
  return (
    <div className="popover spelling-menu" ref={box} onMouseDown={(e) => e.stopPropagation()}>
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
