import { useEffect } from "react";
import { useNotes } from "../../stores/notes";
import { NoteEditor } from "./NoteEditor";

/** The small always-on-top window: the open note (or a new one) and nothing else. */
export default function FloatingWriter() {
  const current = useNotes((s) => s.current);
  const create = useNotes((s) => s.create);

  useEffect(() => {
    if (!useNotes.getState().current) void create();
  }, [create]);

  return (
    <main className="floating">
      {current && <NoteEditor key={current.id} note={current} compact />}
    </main>
  );
}
