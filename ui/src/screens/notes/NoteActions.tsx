import { Copy, Download, Headphones, MoreHorizontal, PictureInPicture2, Star, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Confirm } from "../../components/Confirm";
import type { Note } from "../../ipc/types";
import { useT } from "../../i18n";
import { useFloating } from "../../stores/floating";
import { useNotes } from "../../stores/notes";
import { exportNote } from "./noteFiles";

export function NoteActions({ note }: { note: Note }) {
  const { t } = useT();
  const { setFavorite, duplicate, remove } = useNotes();
  const updateListening = useNotes((s) => s.setListening);
  const enterFloating = useFloating((s) => s.enter);
  const [menuOpen, setMenuOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const close = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) {
        setMenuOpen(false);
        setConfirming(false);
      }
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        setMenuOpen(false);
        setConfirming(false);
      }
    };
    window.addEventListener("mousedown", close);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", close);
      window.removeEventListener("keydown", onKey);
    };
  }, [menuOpen]);

  return (
    <div className="note-actions">
      <button className={`icon-button icon-button--star${note.isFavorite ? " icon-button--on" : ""}`} onClick={() => void setFavorite(note.id, !note.isFavorite)} title={note.isFavorite ? t("notes.favouriteRemove") : t("notes.favouriteAdd")} aria-label={t("notes.favourite")} aria-pressed={note.isFavorite}>
        <Star size={16} fill={note.isFavorite ? "currentColor" : "none"} />
      </button>
      <button className={`icon-button${note.isListening ? " icon-button--on" : ""}`} onClick={() => void updateListening(note.id, !note.isListening)} title={note.isListening ? t("notes.listeningStop") : t("notes.listeningStart")} aria-label={t("notes.listeningNote")} aria-pressed={note.isListening}>
        <Headphones size={16} />
      </button>
      <button className="icon-button" onClick={() => void enterFloating()} title={t("notes.floating")} aria-label={t("notes.floating")}>
        <PictureInPicture2 size={16} />
      </button>
      <div className="menu" ref={menu}>
        <button className="icon-button" onClick={() => setMenuOpen(!menuOpen)} aria-label={t("notes.more")} aria-expanded={menuOpen}>
          <MoreHorizontal size={16} />
        </button>
        {menuOpen && (
          <div className="popover menu__list" role="menu">
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void duplicate(note.id); }}>
              <Copy size={15} /> {t("notes.duplicate")}
            </button>
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void exportNote(note, "md"); }}>
              <Download size={15} /> {t("notes.exportMarkdown")}
            </button>
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void exportNote(note, "txt"); }}>
              <Download size={15} /> {t("notes.exportText")}
            </button>
            <div className="popover__separator" />
            {confirming ? (
              <Confirm className="note-actions__confirm" message={t("notes.deleteConfirm")} confirmLabel={t("notes.delete")}
                onCancel={() => setConfirming(false)} onConfirm={() => { setMenuOpen(false); setConfirming(false); void remove(note.id); }} />
            ) : (
              <button role="menuitem" className="popover__item popover__item--danger" onClick={() => setConfirming(true)}>
                <Trash2 size={15} /> {t("notes.delete")}
              </button>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
