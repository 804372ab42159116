import { ArrowLeft, NotebookPen } from "lucide-react";
import { useEffect } from "react";
import { useT } from "../../i18n";
import { useNotes } from "../../stores/notes";
import { ListeningPanel } from "./ListeningPanel";
import { NoteActions } from "./NoteActions";
import { NoteEditor } from "./NoteEditor";
import { NoteList } from "./NoteList";

export default function NotesScreen() {
  const { t } = useT();
  const current = useNotes((s) => s.current);
  const leave = useNotes((s) => s.leave);
  const create = useNotes((s) => s.create);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && (event.key === "n" || event.key === "N")) {
        event.preventDefault();
        void create();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [create]);

  return (
    <section className={`notes${current ? " notes--editing" : ""}`}>
      <NoteList />
      <div className="notes__editor">
        {current ? (
          <NoteEditor
            key={current.id}
            note={current}
            aside={current.isListening ? <ListeningPanel note={current} /> : undefined}
            toolbarEnd={
              <>
                <button className="icon-button notes__back" onClick={() => void leave()} aria-label={t("notes.backToList")}>
                  <ArrowLeft size={16} />
                </button>
                <NoteActions note={current} />
              </>
            }
          />
        ) : (
          <div className="screen--centered notes__placeholder">
            <div className="empty">
              <NotebookPen size={36} />
              <h2>{t("notes.pick")}</h2>
              <p>{t("notes.savedAsYouType")}</p>
              <button className="button button--primary" onClick={() => void create()}>{t("notes.newNote")}</button>
            </div>
          </div>
        )}
      </div>
    </section>
  );
}
