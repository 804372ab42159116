// The vocabulary notebook: the library (groups, folders, tags) on the left, the words in the
// middle, the word editor on the right.
import { useEffect, useRef } from "react";
import { useLocalDay } from "../../lib/useLocalDay";
import { useNav } from "../../stores/nav";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { LibraryRail } from "./LibraryRail";
import { WordEditor } from "./WordEditor";
import { WordList } from "./WordList";
import "./vocabulary.css";
import { t } from "../../i18n";

export default function VocabularyScreen() {
  const editing = useVocabulary((s) => s.editing);
  const focusWordId = useNav((s) => s.focusWordId);
  const today = useLocalDay();
  const listedOn = useRef(today);

  useEffect(() => {
    const notebook = useVocabulary.getState();
    if (notebook.generation === 0) {
      const settings = useSettings.getState().settings;
      const remembered = settings?.rememberVocabularyGroup ? settings.activeVocabularyGroupId : null;
      if (remembered) notebook.setFilter({ scope: { kind: "group", id: remembered } });
      else notebook.refresh();
    } else {
      notebook.refresh();
    }
    void notebook.loadLibrary();
  }, []);

  // Words fall due, and the groups' counts of words to review change, as a day begins.
  useEffect(() => {
    if (listedOn.current === today) return;
    listedOn.current = today;
    useVocabulary.getState().changed();
  }, [today]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "n" || event.ctrlKey || event.metaKey || event.altKey || useNav.getState().searchOpen) return;
      if ((event.target as HTMLElement).closest("input, textarea, select, [contenteditable]")) return;
      event.preventDefault();
      useVocabulary.getState().edit({ kind: "new" });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    if (!focusWordId) return;
    useVocabulary.getState().openWord(focusWordId);
    useNav.setState({ focusWordId: null });
  }, [focusWordId]);

  return (
    <section className={`vocab${editing ? " vocab--editing" : ""}`} aria-label={t("vocab.label")}>
      <LibraryRail />
      <WordList />
      {editing && <WordEditor key={editing.kind === "word" ? editing.id : "new"} editing={editing} />}
    </section>
  );
}
