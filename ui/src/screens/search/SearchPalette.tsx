import { BookText, CornerDownLeft, Headphones, NotebookPen, Search, Tag as TagIcon } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { search } from "../../ipc/commands";
import { failureOf, type IpcError } from "../../ipc/failure";
import type { SearchResults } from "../../ipc/types";
import { snippetParts } from "../../lib/snippet";
import { searchFolded } from "../../lib/text";
import { useT } from "../../i18n";
import { failureText } from "../../i18n/failures";
import { tagName } from "../../i18n/names";
import { useNav } from "../../stores/nav";
import { useNotes } from "../../stores/notes";
import { useVocabulary } from "../../stores/vocabulary";

function Snippet({ text }: { text: string }) {
  return (
    <>
      {snippetParts(text).map((part, i) => (part.marked ? <mark key={i}>{part.text}</mark> : <span key={i}>{part.text}</span>))}
    </>
  );
}

type Hit = { key: string; open: () => void };

export default function SearchPalette() {
  const { t: tr, tc, language } = useT();
  const [query, setQuery] = useState("");
  const [answer, setAnswer] = useState<SearchResults | null>(null);
  const [failure, setFailure] = useState<IpcError | null>(null);
  const [active, setActive] = useState(0);
  const [attemptNo, setAttemptNo] = useState(0);
  const close = () => useNav.getState().setSearchOpen(false);
  const latest = useRef(0);
  const list = useRef<HTMLDivElement>(null);
  const tags = useVocabulary((s) => s.tags);

  useEffect(() => {
    void useVocabulary.getState().loadLibrary();
  }, []);

  useEffect(() => {
    const asked = ++latest.current;
    if (!query.trim()) {
      setAnswer(null);
      setFailure(null);
      return;
    }
    const timer = setTimeout(() => {
      search.global(query).then(
        (found) => {
          if (asked !== latest.current) return;
          setAnswer(found);
          setFailure(null);
          setActive(0);
        },
        (reason) => asked === latest.current && setFailure(failureOf(reason)),
      );
    }, 120);
    return () => clearTimeout(timer);
  }, [query, attemptNo]);

  // The native search knows the built-in tags by their stored English names; the learner may type
  // the name the page shows them by.
  const results = useMemo(() => {
    if (!answer) return null;
    const wanted = searchFolded(answer.query);
    const shownMatch = tags.filter((tag) =>
      tag.isSystem && searchFolded(tagName(tag, language)).includes(wanted) && !answer.tags.some((found) => found.id === tag.id));
    return { ...answer, tags: [...answer.tags, ...shownMatch] };
  }, [answer, tags, language]);

  const hits: Hit[] = useMemo(() => {
    if (!results) return [];
    const nav = useNav.getState();
    return [
      ...results.notes.map((n) => ({
        key: `n${n.id}`,
        open: async () => {
          if (await nav.go("notes")) await useNotes.getState().open(n.id);
        },
      })),
      ...results.vocabulary.map((v) => ({ key: `v${v.id}`, open: () => nav.openWord(v.id) })),
      ...results.tags.map((t) => ({
        key: `t${t.id}`,
        open: async () => {
          if (await nav.go("vocabulary")) useVocabulary.getState().showTag(t.id);
        },
      })),
    ];
  }, [results]);

  useEffect(() => {
    list.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView({ block: "nearest" });
  }, [active]);

  const onKey = (event: React.KeyboardEvent) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setActive((i) => Math.min(hits.length - 1, i + 1));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setActive((i) => Math.max(0, i - 1));
    } else if (event.key === "Enter" && hits[active]) {
      event.preventDefault();
      hits[active].open();
    } else if (event.key === "Escape") {
      close();
    }
  };

  let index = 0;
  const row = (content: React.ReactNode) => {
    const i = index++;
    return (
      <button
        key={hits[i].key}
        data-index={i}
        className={`search-hit${i === active ? " search-hit--active" : ""}`}
        onMouseEnter={() => setActive(i)}
        onClick={hits[i].open}
      >
        {content}
        {i === active && <CornerDownLeft size={14} className="search-hit__enter" />}
      </button>
    );
  };
  const empty = results && hits.length === 0;

  return (
    <div className="overlay" onMouseDown={close}>
      <div className="search" role="dialog" aria-label={tr("search.label")} onMouseDown={(e) => e.stopPropagation()}>
        <label className="search__field">
          <Search size={18} />
          <input autoFocus value={query} onChange={(e) => setQuery(e.target.value)} onKeyDown={onKey} placeholder={tr("search.placeholder")} aria-label={tr("search.label")} />
          <kbd>Esc</kbd>
        </label>
        <div className="search__results" ref={list}>
          {failure && (
            <div className="search__failure" role="alert">
              <p>{failureText(failure, language)}</p>
              {failure.transient && <button className="button button--small" onClick={() => setAttemptNo((n) => n + 1)}>{tr("common.tryAgain")}</button>}
            </div>
          )}
          {!failure && empty && <p className="search__empty">{tr("search.nothing", { query: results.query })}</p>}
          {!failure && !results && <p className="search__empty">{tr("search.prompt")}</p>}
          {!failure && results && results.notes.length > 0 && (
            <section>
              <h3>{tr("search.notes")}</h3>
              {results.notes.map((n) => row(
                <>
                  {n.isListening ? <Headphones size={16} /> : <NotebookPen size={16} />}
                  <span className="search-hit__text">
                    <span className="search-hit__title">{n.matchField === "title" ? <Snippet text={n.snippet} /> : n.title.trim() || tr("common.untitled")}</span>
                    {n.matchField === "content" && <span className="search-hit__snippet"><Snippet text={n.snippet} /></span>}
                  </span>
                </>,
              ))}
            </section>
          )}
          {!failure && results && results.vocabulary.length > 0 && (
            <section>
              <h3>{tr("search.words")}</h3>
              {results.vocabulary.map((v) => row(
                <>
                  <BookText size={16} />
                  <span className="search-hit__text">
                    <span className="search-hit__title">
                      {v.matchField === "word" ? <Snippet text={v.snippet} /> : v.word}
                      {v.translation && <span className="search-hit__translation"> — {v.translation}</span>}
                    </span>
                    {v.matchField !== "word" && <span className="search-hit__snippet"><Snippet text={v.snippet} /></span>}
                  </span>
                </>,
              ))}
            </section>
          )}
          {!failure && results && results.tags.length > 0 && (
            <section>
              <h3>{tr("search.tags")}</h3>
              {results.tags.map((t) => row(
                <>
                  <TagIcon size={16} style={{ color: t.color }} />
                  <span className="search-hit__text"><span className="search-hit__title">{tagName(t, language)}</span></span>
                  <span className="search-hit__count">{tc("common.words", t.usageCount)}</span>
                </>,
              ))}
            </section>
          )}
          {!failure && results?.truncated && <p className="search__more">{tr("search.more")}</p>}
        </div>
      </div>
    </div>
  );
}
