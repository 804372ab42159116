import { BookText, CalendarCheck, Flame, GraduationCap, Headphones, NotebookPen, PenLine, RefreshCw, Star } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { stats } from "../../ipc/commands";
import type { DailyWords, StatsDashboard } from "../../ipc/types";
import { useT } from "../../i18n";
import { lastLocalDays } from "../../lib/days";
import { useLocalDay } from "../../lib/useLocalDay";
import { useDictionary } from "../../stores/dictionary";
import { observeWordChanges } from "../../stores/due";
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

export default function DashboardScreen() {
  const { t, tc, n, date } = useT();
  const startReview = useNav((s) => s.startReview);
  const lookUp = useDictionary((s) => s.show);
  const [dashboard, setDashboard] = useState<StatsDashboard | null>(null);
  const [daily, setDaily] = useState<DailyWords[] | null>(null);
  const [failed, setFailed] = useState(false);
  const go = useNav((s) => s.go);
  const openWord = useNav((s) => s.openWord);
  const openNote = useNotes((s) => s.open);
  // The greeting, the date and the figures of today follow the day while the dashboard is open.
  const today = useLocalDay();

  // Figures asked one after another may arrive out of order; only the latest are shown.
  const asked = useRef(0);
  const load = useCallback(async (): Promise<void> => {
    const ask = ++asked.current;
    setFailed(false);
    const again = () => void load();
    const [figures, days] = await Promise.all([
      attempt(() => stats.dashboard(lastLocalDays(7)), again),
      attempt(() => stats.daily(lastLocalDays(14)), again),
    ]);
    if (ask !== asked.current) return;
    if (figures) setDashboard(figures);
    if (days) setDaily(days);
    setFailed(!figures || !days);
  }, []);

  useEffect(() => {
    void load();
  }, [load, today]);
  // A word saved from the dictionary panel over the dashboard, say.
  useEffect(() => observeWordChanges(() => void load()), [load]);

  const hour = new Date().getHours();
  const greeting = t(hour < 12 ? "dashboard.morning" : hour < 18 ? "dashboard.afternoon" : "dashboard.evening");
  const statusTotal = dashboard ? Math.max(1, dashboard.vocabularyTotal) : 1;

  return (
    <section className="screen dashboard">
      <header className="screen__header">
        <div>
          <h1>{greeting}</h1>
          <p>{date(Date.now(), "weekdayDayMonth")}</p>
        </div>
        <span className="spacer" />
        {failed && (
          <button className="button" onClick={() => void load()}>
            <RefreshCw size={15} /> {t("common.loadAgain")}
          </button>
        )}
        <button className="button button--primary" onClick={() => { go("notes"); void useNotes.getState().create(); }}>
          <PenLine size={15} /> {t("dashboard.write")}
        </button>
      </header>

      {dashboard && (
        <div className="figures">
          <Figure icon={<PenLine size={15} />} label={t("dashboard.writtenToday")} value={n(dashboard.wordsWrittenToday)} detail={t(dashboard.wordsWrittenToday === 1 ? "dashboard.word.one" : "dashboard.word.other")} />
          <Figure icon={<Flame size={15} />} label={t("dashboard.activeWeek")} value={<>{dashboard.activeDaysThisWeek}<small>/7</small></>} detail={t("dashboard.daysWithWriting")} />
          <Figure icon={<NotebookPen size={15} />} label={t("dashboard.notes")} value={n(dashboard.totalNotes)} detail={`${tc("common.words", dashboard.totalWords)} · ${tc("common.characters", dashboard.totalCharacters)}`} />
          <Figure icon={<CalendarCheck size={15} />} label={t("vocab.needsReview")} value={n(dashboard.dueForReview)} detail={
            dashboard.dueForReview > 0 ? (
              <button className="button button--small button--primary figure__action" onClick={() => startReview({ mode: "scheduled" })}>
                <GraduationCap size={14} /> {t("dashboard.review")}
              </button>
            ) : tc("dashboard.favourites", dashboard.vocabularyFavorites)} />
        </div>
      )}

      <div className="dashboard__grid">
        <div className="panel panel--chart">
          <div className="panel__head">
            <h2>{t("dashboard.wordsWritten")}</h2>
            <span className="muted">{t("dashboard.last14")}</span>
          </div>
          {daily && <DailyChart days={daily} />}
        </div>

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>{t("dashboard.vocabulary")}</h2>
              <span className="muted">{tc("common.words", dashboard.vocabularyTotal)}</span>
            </div>
            <div className="status-bar" aria-hidden>
              {(["New", "Learning", "Difficult", "Learned"] as const).map((s) => (
                <span key={s} className={`status-bar__part status--${s.toLowerCase()}`} style={{ flexGrow: dashboard[`vocabulary${s}`] / statusTotal }} />
              ))}
            </div>
            <ul className="status-list">
              {(["New", "Learning", "Difficult", "Learned"] as const).map((s) => (
                <li key={s}><span className={`dot status--${s.toLowerCase()}`} />{t(`status.${s.toLowerCase() as "new"}`)}<strong>{n(dashboard[`vocabulary${s}`])}</strong></li>
              ))}
            </ul>
            {dashboard.recentLookups.length > 0 && (
              <>
                <h3 className="panel__sub">{t("dashboard.recentLookups")}</h3>
                <div className="chips">
                  {dashboard.recentLookups.map((w) => <button key={w} className="chip" onClick={() => lookUp(w)}>{w}</button>)}
                </div>
              </>
            )}
          </div>
        )}

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>{t("dashboard.recentNotes")}</h2>
              <button className="button button--ghost button--small" onClick={() => go("notes")}>{t("dashboard.allNotes")}</button>
            </div>
            {dashboard.recentNotes.length === 0 && <p className="muted">{t("dashboard.nothingWritten")}</p>}
            <ul className="recent">
              {dashboard.recentNotes.map((note) => (
                <li key={note.id}>
                  <button className="recent__item" onClick={() => { go("notes"); void openNote(note.id); }}>
                    {note.isListening ? <Headphones size={15} /> : <NotebookPen size={15} />}
                    <span className="recent__title">{note.title.trim() || t("common.untitled")}</span>
                    {note.isFavorite && <Star size={12} className="note-card__star" fill="currentColor" />}
                    <span className="recent__meta">{tc("common.words", note.wordCount)}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        )}

        {dashboard && (
          <div className="panel">
            <div className="panel__head">
              <h2>{t("dashboard.newWords")}</h2>
              <button className="button button--ghost button--small" onClick={() => go("vocabulary")}>{t("dashboard.notebook")}</button>
            </div>
            {dashboard.recentVocabulary.length === 0 && <p className="muted">{t("dashboard.collectHint")}</p>}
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
