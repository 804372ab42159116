// Placeholder of the vocabulary notebook; the notebook screen replaces this file.
import { BookText } from "lucide-react";
import { useNav } from "../../stores/nav";

export default function VocabularyScreen() {
  const focusWordId = useNav((s) => s.focusWordId);
  return (
    <section className="screen screen--centered">
      <div className="empty">
        <BookText size={36} />
        <h1>Vocabulary notebook</h1>
        <p>Your saved words will be listed here.</p>
        {focusWordId && <p className="muted">Opening word {focusWordId}</p>}
      </div>
    </section>
  );
}
