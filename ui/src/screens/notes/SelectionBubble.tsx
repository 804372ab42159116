import { Languages, Search, X } from "lucide-react";
import { useEffect, useState, type RefObject } from "react";
import { TranslationCard } from "../../components/TranslationCard";
import { useT } from "../../i18n";
import { canLookUp, MAX_TRANSLATION, readSelection, type SelectedText } from "../../lib/selection";
import { useDictionary } from "../../stores/dictionary";
import { isLookupClick, useDoubleClickLookup } from "../dictionary/useDoubleClickLookup";


/** Over a selection in a note: look the word up, or translate the selection. */
export function SelectionBubble({ area, noteId }: { area: RefObject<HTMLElement | null>; noteId: string }) {
  const { t } = useT();
  const [selected, setSelected] = useState<SelectedText | null>(null);
  const [translating, setTranslating] = useState(false);
  useDoubleClickLookup(area, noteId);

  useEffect(() => {
    const element = area.current;
    if (!element) return;
    const onMouseUp = (event: MouseEvent) => {
      if (isLookupClick(event)) return;
      setTimeout(() => {
        setTranslating(false);
        setSelected(readSelection(element, MAX_TRANSLATION));
      });
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" || !event.shiftKey) setSelected(null);
    };
    element.addEventListener("mouseup", onMouseUp);
    element.addEventListener("keydown", onKey);
    return () => {
      element.removeEventListener("mouseup", onMouseUp);
      element.removeEventListener("keydown", onKey);
    };
  }, [area]);

  useEffect(() => {
    if (!selected) return;
    const onPress = () => setSelected(null);
    // Also with the focus inside the bubble (its language list); first, so an open dictionary
    // panel stays.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      setSelected(null);
    };
    window.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [selected]);

  if (!selected) return null;
  const left = Math.min(Math.max(selected.rect.left + selected.rect.width / 2 - 160, 12), window.innerWidth - 332);
  const top = Math.min(selected.rect.bottom + 8, window.innerHeight - (translating ? 200 : 60));
  return (
    <div className="popover selection-bubble" style={{ left, top }} onMouseDown={(e) => e.stopPropagation()} role="dialog" aria-label={selected.word}>
      <div className="selection-bubble__actions">
        {canLookUp(selected.word) && (
          <button className="button button--small" onClick={() => { useDictionary.getState().show(selected.word, { sentence: selected.context, noteId }); setSelected(null); }}>
            <Search size={14} /> {t("saveWord.lookUp")}
          </button>
        )}
        <button className={`button button--small${translating ? " button--on" : ""}`} onClick={() => setTranslating(!translating)} aria-pressed={translating}>
          <Languages size={14} /> {t("saveWord.translate")}
        </button>
        <span className="spacer" />
        <button className="icon-button" onClick={() => setSelected(null)} aria-label={t("common.close")}>
          <X size={14} />
        </button>
      </div>
      {translating && <TranslationCard text={selected.word} />}
    </div>
  );
}
