import { BookmarkPlus, Languages, Search, X } from "lucide-react";
import { useEffect, useState, type RefObject } from "react";
import { TranslationCard } from "../../components/TranslationCard";
import { useT } from "../../i18n";
import { canLookUp, MAX_SELECTION, MAX_TRANSLATION, readSelection } from "../../lib/selection";
import { useDictionary } from "../../stores/dictionary";
import { attempt, notify } from "../../stores/notices";
import { saveWord } from "../../stores/vocabulary";
import { isLookupClick, useDoubleClickLookup } from "../dictionary/useDoubleClickLookup";

interface Selected {
  word: string;
  context: string;
  x: number;
  y: number;
}

export function SaveWordPopover({ container }: { container: RefObject<HTMLDivElement | null> }) {
  const { t } = useT();
  const [selected, setSelected] = useState<Selected | null>(null);
  const [translation, setTranslation] = useState("");
  const [translating, setTranslating] = useState(false);
  const [saving, setSaving] = useState(false);
  useDoubleClickLookup(container);

  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const onMouseUp = (event: MouseEvent) => {
      if (isLookupClick(event)) return;
      setTimeout(() => {
        const found = readSelection(element, MAX_TRANSLATION);
        if (!found) return;
        setTranslation("");
        setTranslating(false);
        setSelected({ word: found.word, context: found.context, x: found.rect.left + found.rect.width / 2, y: found.rect.bottom });
      });
    };
    element.addEventListener("mouseup", onMouseUp);
    return () => element.removeEventListener("mouseup", onMouseUp);
  }, [container]);

  useEffect(() => {
    if (!selected) return;
    // First, so an open dictionary panel stays.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      setSelected(null);
    };
    const onPress = () => setSelected(null);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress);
    };
  }, [selected]);

  if (!selected) return null;
  const short = selected.word.length <= MAX_SELECTION;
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
      notify(t("saveWord.saved", { word: item.word }));
      setSelected(null);
      window.getSelection()?.removeAllRanges();
    }
  };
  const lookUp = () => {
    useDictionary.getState().show(selected.word, { sentence: selected.context });
    setSelected(null);
  };
  const left = Math.min(Math.max(selected.x - 170, 12), window.innerWidth - 352);
  const top = Math.min(selected.y + 10, window.innerHeight - (translating ? 330 : 230));
  return (
    <form
      className="popover save-word"
      style={{ left, top }}
      onMouseDown={(e) => e.stopPropagation()}
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
      aria-label={t("saveWord.label")}
    >
      <div className="save-word__head">
        <input
          className="save-word__word"
          value={selected.word}
          onChange={(e) => setSelected({ ...selected, word: e.target.value })}
          aria-label={t("saveWord.word")}
        />
        {canLookUp(selected.word) && (
          <button type="button" className="icon-button" onClick={lookUp} title={t("saveWord.lookUp")} aria-label={t("saveWord.lookUp")}>
            <Search size={15} />
          </button>
        )}
        <button type="button" className={`icon-button${translating ? " icon-button--on" : ""}`} onClick={() => setTranslating(!translating)} title={t("saveWord.translate")} aria-label={t("saveWord.translate")} aria-pressed={translating}>
          <Languages size={15} />
        </button>
        <button type="button" className="icon-button" onClick={() => setSelected(null)} aria-label={t("common.close")}>
          <X size={15} />
        </button>
      </div>
      {selected.context && selected.context !== selected.word && (
        <p className="save-word__context">{selected.context}</p>
      )}
      {translating && <TranslationCard text={selected.word} />}
      {short && (
        <>
          <input
            className="input"
            value={translation}
            onChange={(e) => setTranslation(e.target.value)}
            placeholder={t("saveWord.translation")}
            aria-label={t("saveWord.translationLabel")}
          />
          <button type="submit" className="button button--primary" disabled={saving || !selected.word.trim()} autoFocus>
            <BookmarkPlus size={15} /> {saving ? t("saveWord.saving") : t("saveWord.save")}
          </button>
        </>
      )}
    </form>
  );
}
