import { Copy, Download, Headphones, MoreHorizontal, PictureInPicture2, Star, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { Note } from "../../ipc/types";
import { useFloating } from "../../stores/floating";
import { useNotes } from "../../stores/notes";
import { exportNote } from "./noteFiles";

export function NoteActions({ note }: { note: Note }) {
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
      <button className={`icon-button icon-button--star${note.isFavorite ? " icon-button--on" : ""}`} onClick={() => void setFavorite(note.id, !note.isFavorite)} title={note.isFavorite ? "Remove from favourites" : "Add to favourites"} aria-label="Favourite" aria-pressed={note.isFavorite}>
        <Star size={16} fill={note.isFavorite ? "currentColor" : "none"} />
      </button>
      <button className={`icon-button${note.isListening ? " icon-button--on" : ""}`} onClick={() => void updateListening(note.id, !note.isListening)} title={note.isListening ? "Stop following a recording" : "Follow an audio or video file"} aria-label="Listening note" aria-pressed={note.isListening}>
        <Headphones size={16} />
      </button>
      <button className="icon-button" onClick={() => void enterFloating()} title="Floating writing window" aria-label="Floating writing window">
        <PictureInPicture2 size={16} />
      </button>
      <div className="menu" ref={menu}>
        <button className="icon-button" onClick={() => setMenuOpen(!menuOpen)} aria-label="More actions" aria-expanded={menuOpen}>
          <MoreHorizontal size={16} />
        </button>
        {menuOpen && (
          <div className="popover menu__list" role="menu">
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void duplicate(note.id); }}>
              <Copy size={15} /> Duplicate
            </button>
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void exportNote(note, "md"); }}>
              <Download size={15} /> Export as Markdown
            </button>
            <button role="menuitem" className="popover__item" onClick={() => { setMenuOpen(false); void exportNote(note, "txt"); }}>
              <Download size={15} /> Export as plain text
            </button>
            <div className="popover__separator" />
            {confirming ? (
              <button role="menuitem" className="popover__item popover__item--danger" onClick={() => { setMenuOpen(false); setConfirming(false); void remove(note.id); }} autoFocus>
                <Trash2 size={15} /> Delete for good?
              </button>
            ) : (
              <button role="menuitem" className="popover__item popover__item--danger" onClick={() => setConfirming(true)}>
                <Trash2 size={15} /> Delete note
              </button>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
