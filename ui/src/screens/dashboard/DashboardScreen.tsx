import { BookText, CalendarCheck, Flame, Headphones, NotebookPen, PenLine, RefreshCw, Star } from "lucide-react";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { stats } from "../../ipc/commands";
import type { DailyWords, StatsDashboard } from "../../ipc/types";
import { lastLocalDays } from "../../lib/days";
import { useNav } from "../../stores/nav";
import { attempt } from "../../stores/notices";
import { useNotes } from "../../stores/notes";
import { DailyChart } from "./DailyChart";

function Figure({ icon, label, value, detail }: { icon: ReactNode; label: string; value: ReactNode; detail?: ReactNode }) {
  return (
    <div className="figure">
      <div className="figure__label">{icon}{label}</div>
      <div className="figure__value">{value}</div>
      {detail && <div className="figure__detail">{detail}</div>}
    </div>
  );
}

const n = (value: number) => value.toLocaleString("en");
const count = (value: number, one: string, many: string) => `${n(value)} ${value === 1 ? one : many}`;

export default function DashboardScreen() {
  const [dashboard, setDashboard] = useState<StatsDashboard | null>(null);
  const [daily, setDaily] = useState<DailyWords[] | null>(null);
  const [failed, setFailed] = useState(false);
  const go = useNav((s) => s.go);
  const openWord = useNav((s) => s.openWord);
  const openNote = useNotes((s) => s.open);

  const load = useCallback(async (): Promise<void> => {
    setFailed(false);
    const again = () => void load();
    const [figures, days] = await Promise.all([
      attempt(() => stats.dashboard(lastLocalDays(7)), again),
      attempt(() => stats.daily(lastLocalDays(14)), again),
    ]);
    if (figures) setDashboard(figures);
    if (days) setDaily(days);
    setFailed(!figures || !days);
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const hour = new Date().getHours();
  const greeting = hour < 12 ? "Good morning" : hour < 18 ? "Good afternoon" : "Good evening";
  const statusTotal = dashboard ? Math.max(1, dashboard.vocabularyTotal) : 1;

  return (
    <section className="screen dashboard">
      <header className="screen__header">
        <div>
          <h1>{greeting}</h1>
          <p>{new Date().toLocaleDateString("en-GB", { weekday: "long", day: "numeric", month: "long" })}</p>
        </div>
        <span className="spacer" />
        {failed && (
          <button className="button" onClick={() => void load()}>
            <RefreshCw size={15} /> Load again
          </button>
        )}
        <button className="button button--primary" onClick={() => { go("notes"); void useNotes.getState().create(); }}>
          <PenLine size={15} /> Write
        </button>
      </header>

      {dashboard && (
        <div className="figures">
          <Figure icon={<PenLine size={15} />} label="Written today" value={n(dashboard.wordsWrittenToday)} detail={dashboard.wordsWrittenToday === 1 ? "word" : "words"} />
          <Figure icon={<Flame size={15} />} label="Active this week" value={<>{dashboard.activeDaysThisWeek}<small>/7</small></>} detail="days with writing" />
          <Figure icon={<NotebookPen size={15} />} label="Notes" value={n(dashboard.totalNotes)} detail={`${count(dashboard.totalWords, "word", "words")} · ${count(dashboard.totalCharacters, "character", "characters")}`} />
          <Figure icon={<CalendarCheck size={15} />} label="Due for review" value={n(dashboard.dueForReview)} detail={count(dashboard.vocabularyFavorites, "favourite word", "favourite words")} />
        </div>
      )}

      <div className="dashboard__grid">
        <div className="panel panel--chart">
          <div className="panel__head">
            <h2>Words written</h2>
            <span className="muted">last 14 days</span>
          </div>
          {daily && <DailyChart days={daily} />}
        </div>

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>Vocabulary</h2>
              <span className="muted">{count(dashboard.vocabularyTotal, "word", "words")}</span>
            </div>
            <div className="status-bar" aria-hidden>
              {(["New", "Learning", "Difficult", "Learned"] as const).map((s) => (
                <span key={s} className={`status-bar__part status--${s.toLowerCase()}`} style={{ flexGrow: dashboard[`vocabulary${s}`] / statusTotal }} />
              ))}
            </div>
            <ul className="status-list">
              {(["New", "Learning", "Difficult", "Learned"] as const).map((s) => (
                <li key={s}><span className={`dot status--${s.toLowerCase()}`} />{s}<strong>{n(dashboard[`vocabulary${s}`])}</strong></li>
              ))}
            </ul>
            {dashboard.recentLookups.length > 0 && (
              <>
                <h3 className="panel__sub">Recently looked up</h3>
                <div className="chips">
                  {dashboard.recentLookups.map((w) => <span key={w} className="chip chip--static">{w}</span>)}
                </div>
              </>
            )}
          </div>
        )}

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>Recent notes</h2>
              <button className="button button--ghost button--small" onClick={() => go("notes")}>All notes</button>
            </div>
            {dashboard.recentNotes.length === 0 && <p className="muted">Nothing written yet.</p>}
            <ul className="recent">
              {dashboard.recentNotes.map((note) => (
                <li key={note.id}>
                  <button className="recent__item" onClick={() => { go("notes"); void openNote(note.id); }}>
                    {note.isListening ? <Headphones size={15} /> : <NotebookPen size={15} />}
                    <span className="recent__title">{note.title.trim() || "Untitled"}</span>
                    {note.isFavorite && <Star size={12} className="note-card__star" fill="currentColor" />}
                    <span className="recent__meta">{count(note.wordCount, "word", "words")}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        )}

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>New words</h2>
              <button className="button button--ghost button--small" onClick={() => go("vocabulary")}>Notebook</button>
            </div>
            {dashboard.recentVocabulary.length === 0 && <p className="muted">Select words while reading to collect them here.</p>}
            <ul className="recent">
              {dashboard.recentVocabulary.map((item) => (
                <li key={item.id}>
                  <button className="recent__item" onClick={() => openWord(item.id)}>
                    <BookText size={15} />
                    <span className="recent__title">{item.word}</span>
                    <span className="recent__meta">{item.translation ?? ""}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        )}
      </div>
    </section>
  );
}
