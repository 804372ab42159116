import { FileUp, Headphones, Plus, Search, Star } from "lucide-react";
import { useEffect, useState } from "react";
import type { NoteSort } from "../../ipc/types";
import { t as translateNow, tc as countNow, useT, type Language, type MessageKey } from "../../i18n";
import { formatDate } from "../../i18n/formats";
import { useNotes } from "../../stores/notes";
import { importNote } from "./noteFiles";

const SORTS: { value: NoteSort; label: MessageKey }[] = [
  { value: "recentlyModified", label: "notes.sort.modified" },
  { value: "recentlyCreated", label: "notes.sort.created" },
  { value: "title", label: "notes.sort.title" },
];

function relativeTime(ms: number, language: Language): string {
  const minutes = Math.round((Date.now() - ms) / 60_000);
  if (minutes < 1) return translateNow("notes.justNow");
  if (minutes < 60) return translateNow("notes.minutesAgo", { count: minutes });
  const hours = Math.round(minutes / 60);
  if (hours < 24) return translateNow("notes.hoursAgo", { count: hours });
  return formatDate(ms, language, "dayMonth");
}

/** Up and down arrows move between the note cards. */
function moveBetweenCards(event: React.KeyboardEvent<HTMLUListElement>) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const cards = [...event.currentTarget.querySelectorAll<HTMLButtonElement>(".note-card")];
  const at = cards.indexOf(document.activeElement as HTMLButtonElement);
  if (at < 0) return;
  event.preventDefault();
  cards[Math.max(0, Math.min(cards.length - 1, at + (event.key === "ArrowDown" ? 1 : -1)))].focus();
}

export function NoteList() {
  const { t, language } = useT();
  const { summaries, sort, favoritesOnly, listeningOnly, current, setFilter, refresh, open, create } = useNotes();
  const narrowed = useNotes((s) => s.query.trim() !== "" || s.favoritesOnly || s.listeningOnly);
  const [query, setQuery] = useState(useNotes.getState().query);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(() => {
    const timer = setTimeout(() => {
      if (query !== useNotes.getState().query) setFilter({ query });
    }, 200);
    return () => clearTimeout(timer);
  }, [query, setFilter]);

  return (
    <aside className="note-list" aria-label={t("notes.title")}>
      <div className="note-list__head">
        <div className="note-list__title">
          <h1>{t("notes.title")}</h1>
          <div className="note-list__new">
            <button className="icon-button" onClick={() => void importNote()} title={t("notes.import")} aria-label={t("notes.importLabel")}>
              <FileUp size={17} />
            </button>
            <button className="icon-button" onClick={() => void create(true)} title={t("notes.newListening")} aria-label={t("notes.newListening")}>
              <Headphones size={17} />
            </button>
            <button className="button button--primary button--small" onClick={() => void create()} title={t("notes.newTitle")}>
              <Plus size={15} /> {t("notes.new")}
            </button>
          </div>
        </div>
        <label className="field-with-icon">
          <Search size={15} />
          <input className="input" value={query} onChange={(e) => setQuery(e.target.value)} placeholder={t("notes.filter")} aria-label={t("notes.filter")} />
        </label>
        <div className="note-list__filters">
          <select className="select select--small" value={sort} onChange={(e) => setFilter({ sort: e.target.value as NoteSort })} aria-label={t("notes.sort")}>
            {SORTS.map((s) => (
              <option key={s.value} value={s.value}>{t(s.label)}</option>
            ))}
          </select>
          <button className={`chip${favoritesOnly ? " chip--on" : ""}`} onClick={() => setFilter({ favoritesOnly: !favoritesOnly })} aria-pressed={favoritesOnly}>
            <Star size={13} /> {t("notes.favourites")}
          </button>
          <button className={`chip${listeningOnly ? " chip--on" : ""}`} onClick={() => setFilter({ listeningOnly: !listeningOnly })} aria-pressed={listeningOnly}>
            <Headphones size={13} /> {t("notes.listening")}
          </button>
        </div>
      </div>
      <ul className="note-list__items" onKeyDown={moveBetweenCards}>
        {summaries.length === 0 && <li className="note-list__empty">{t(narrowed ? "notes.noMatch" : "notes.empty")}</li>}
        {summaries.map((n) => (
          <li key={n.id}>
            <button className={`note-card${current?.id === n.id ? " note-card--active" : ""}`} onClick={() => void open(n.id)}>
              <span className="note-card__title">
                {n.isListening && <Headphones size={13} className="note-card__icon" />}
                <span>{n.title.trim() || t("common.untitled")}</span>
                {n.isFavorite && <Star size={12} className="note-card__star" fill="currentColor" />}
              </span>
              {n.excerpt && <span className="note-card__excerpt">{n.excerpt}</span>}
              <span className="note-card__meta">
                {relativeTime(n.updatedAt, language)} · {countNow("common.words", n.wordCount)}
              </span>
            </button>
          </li>
        ))}
      </ul>
    </aside>
  );
}
