import { BookmarkCheck, BookmarkPlus, CloudOff, History, Languages, RefreshCw, Search, Trash2, Users, Volume2, X } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import "./dictionary.css";
import { dictionary, vocabulary } from "../../ipc/commands";
import type { DictionarySuggestion, LookupResult, Phonetic, UzbekSense, VocabularyItem } from "../../ipc/types";
import { useT, type MessageKey } from "../../i18n";
import { failureText } from "../../i18n/failures";
import { attributionName, countabilityName, partOfSpeechName } from "../../i18n/names";
import { useDictionary } from "../../stores/dictionary";
import { useNav } from "../../stores/nav";
import { attempt, notify, reportFailure } from "../../stores/notices";
import { saveWord } from "../../stores/vocabulary";
import { panelPlace } from "./placement";
import { groupSenses, wordToSave } from "./senses";

/** How many suggestions the search field asks for. */
export const SUGGESTION_LIMIT = 12;

export default function DictionaryPanel() {
  const { t, language } = useT();
  const { word, result, loading, failure, close, lookUp } = useDictionary();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close]);

  return (
    <aside className="dictionary" aria-label={t("dict.title")}>
      <header className="dictionary__head">
        <Languages size={17} className="dictionary__icon" />
        <h2>{t("dict.title")}</h2>
        <span className="spacer" />
        <button className="icon-button" onClick={close} aria-label={t("common.close")} title={t("common.close")}>
          <X size={16} />
        </button>
      </header>
      <SuggestField />
      <div className="dictionary__body">
        {loading && <p className="dictionary__loading muted">{t("dict.looking", { word: word ?? "" })}</p>}
        {failure && !loading && (
          <div className="dictionary__failure" role="alert">
            <p>{failureText(failure, language)}</p>
            {failure.transient && word && (
              <button className="button button--small" onClick={() => void lookUp(word)}>{t("common.tryAgain")}</button>
            )}
          </div>
        )}
        {result && !loading && <EntryView result={result} />}
        {!word && !loading && <HistoryView />}
      </div>
    </aside>
  );
}

/** The search field: suggestions from the offline word list as the learner types, chosen with the
 *  arrow keys and Enter or with the mouse. */
function SuggestField() {
  const { t, language } = useT();
  const lookUp = useDictionary((s) => s.lookUp);
  const word = useDictionary((s) => s.word);
  const [text, setText] = useState(word ?? "");
  const [suggestions, setSuggestions] = useState<DictionarySuggestion[]>([]);
  const [active, setActive] = useState(-1);
  const listId = useId();
  const latest = useRef(0);
  const looking = useDictionary((s) => s.loading);
  // The word looked up fills the field; it is not offered again as a suggestion of itself.
  const chosenText = useRef<string | null>(word);

  // A look-up, here or elsewhere (a double click in a note or the reader, a history chip), closes
  // the list and shows its word in the field, so the field never names another word than the
  // entry below it.
  useEffect(() => {
    if (!word || !looking) return;
    latest.current++;
    chosenText.current = word;
    setSuggestions([]);
    setActive(-1);
    setText(word);
  }, [word, looking]);

  useEffect(() => {
    const asked = ++latest.current;
    const prefix = text.trim();
    if (!prefix || text === chosenText.current) {
      setSuggestions([]);
      return;
    }
    const timer = setTimeout(() => {
      dictionary.suggest(prefix, SUGGESTION_LIMIT).then(
        (answer) => {
          if (asked !== latest.current) return;
          setSuggestions(answer);
          setActive(-1);
        },
        () => asked === latest.current && setSuggestions([]),
      );
    }, 100);
    return () => clearTimeout(timer);
  }, [text]);

  const choose = (chosen: string) => {
    latest.current++;
    chosenText.current = chosen;
    setSuggestions([]);
    setActive(-1);
    setText(chosen);
    if (chosen.trim()) void lookUp(chosen.trim(), { context: null });
  };
  const onKey = (event: React.KeyboardEvent) => {
    if (event.key === "ArrowDown" && suggestions.length) {
      event.preventDefault();
      setActive((i) => (i + 1) % suggestions.length);
    } else if (event.key === "ArrowUp" && suggestions.length) {
      event.preventDefault();
      setActive((i) => (i <= 0 ? suggestions.length - 1 : i - 1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      choose(active >= 0 ? suggestions[active].word : text);
    } else if (event.key === "Escape" && suggestions.length) {
      event.preventDefault();
      event.nativeEvent.preventDefault();
      setSuggestions([]);
    }
  };

  return (
    <div className="dictionary__search">
      <label className="field-with-icon">
        <Search size={15} />
        <input
          className="input"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={onKey}
          onBlur={() => setSuggestions([])}
          placeholder={t("dict.search")}
          aria-label={t("dict.search")}
          role="combobox"
          aria-expanded={suggestions.length > 0}
          aria-controls={listId}
          aria-activedescendant={active >= 0 ? `${listId}-${active}` : undefined}
          autoFocus
        />
      </label>
      {suggestions.length > 0 && (
        <ul className="popover suggestions" id={listId} role="listbox" aria-label={t("dict.suggestions")}>
          {suggestions.map((s, i) => (
            <li
              key={`${s.word}-${i}`}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === active}
              className={`suggestion${i === active ? " suggestion--active" : ""}`}
              onMouseDown={(e) => e.preventDefault()}
              onMouseEnter={() => setActive(i)}
              onClick={() => choose(s.word)}
            >
              <span className="suggestion__word">{s.word}</span>
              {s.partOfSpeech && <span className="suggestion__pos">{partOfSpeechName(s.partOfSpeech, language)}</span>}
              {s.cefr && <span className="cefr">{s.cefr}</span>}
              <span className="suggestion__uzbek">{s.uzbek}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function HistoryView() {
  const { t, tc } = useT();
  const { recent, top, loadHistory, clearHistory, lookUp } = useDictionary();
  useEffect(() => {
    void loadHistory();
  }, [loadHistory]);
  if (recent.length === 0 && top.length === 0) return <p className="dictionary__empty muted">{t("dict.noHistory")}</p>;
  return (
    <div className="dictionary__history">
      <section>
        <h3>{t("dict.recent")}</h3>
        <div className="chips">
          {recent.map((w) => (
            <button key={w} className="chip" onClick={() => void lookUp(w, { context: null })}>{w}</button>
          ))}
        </div>
      </section>
      {top.length > 0 && (
        <section>
          <h3>{t("dict.top")}</h3>
          <ol className="dictionary__top">
            {top.map((row) => (
              <li key={row.word}>
                <button className="link-button" onClick={() => void lookUp(row.word, { context: null })}>{row.word}</button>
                <span className="muted">{row.count === 1 ? t("dict.times.one") : tc("dict.times", row.count)}</span>
              </li>
            ))}
          </ol>
        </section>
      )}
      <button className="button button--ghost button--small" onClick={() => void clearHistory()}>
        <Trash2 size={14} /> {t("dict.clearHistory")}
      </button>
    </div>
  );
}

function playAudio(url: string) {
  new Audio(url).play().catch((reason: unknown) => reportFailure(String(reason)));
}

function PhoneticRow({ phonetics, fallback }: { phonetics: Phonetic[]; fallback: string | null }) {
  const { t } = useT();
  const shown = phonetics.filter((p) => p.text || p.audio);
  if (shown.length === 0) return fallback ? <p className="entry__phonetics"><span className="entry__ipa">{fallback}</span></p> : null;
  return (
    <p className="entry__phonetics">
      {shown.map((p, i) => (
        <span key={i} className="entry__phonetic">
          {p.region !== "unspecified" && <span className="entry__region">{t(`dict.region.${p.region}` as MessageKey)}</span>}
          {p.text && <span className="entry__ipa">{p.text}</span>}
          {p.audio && (
            <button className="icon-button icon-button--small" onClick={() => playAudio(p.audio!)} aria-label={p.region !== "unspecified" ? t("dict.listenRegion", { region: t(`dict.region.${p.region}` as MessageKey) }) : t("dict.listen")} title={t("dict.listen")}>
              <Volume2 size={14} />
            </button>
          )}
        </span>
      ))}
    </p>
  );
}

function Level({ cefr, estimated }: { cefr: string | null; estimated: boolean }) {
  const { t } = useT();
  if (!cefr) return null;
  return (
    <span className={`cefr${estimated ? " cefr--estimated" : ""}`} title={t(estimated ? "dict.estimated" : "dict.listedLevel")}>
      {estimated ? `~${cefr}` : cefr}
    </span>
  );
}

/** Where the answer came from. The offline dictionary is not fetched, so its answer has no date. */
function SourceBadge({ result }: { result: LookupResult }) {
  const { t, date } = useT();
  const kept = useDictionary((s) => s.kept);
  const check = useDictionary((s) => s.check);
  const offline = result.provider === "offline";
  return (
    <p className="entry__source">
      {offline && <span className="badge badge--warn"><CloudOff size={12} /> {t("dict.offline")}</span>}
      {result.stale && <span className="badge badge--warn"><History size={12} /> {t("dict.stale")}</span>}
      {kept && !result.stale && <span className="badge">{t("dict.fromCache")}</span>}
      {check === "pending" && <span className="muted entry__updating">{t("dict.updating")}</span>}
      {check === "failed" && (
        <span className="muted entry__unchecked" role="status">{t(offline ? "dict.uncheckedOffline" : "dict.uncheckedSaved")}</span>
      )}
      {!offline && (
        <span className="muted" title={date(result.fetchedAt, "fullTime")}>
          {t("dict.fetched", { date: date(result.fetchedAt, "full") })}
        </span>
      )}
    </p>
  );
}

function EntryView({ result }: { result: LookupResult }) {
  const { t, tc, language } = useT();
  const { context, lookUp, word, close } = useDictionary();
  const [saving, setSaving] = useState(false);
  // The notebook's entry of this word, once it is known to hold one.
  const [saved, setSaved] = useState<VocabularyItem | null>(null);
  const { entry } = result;
  const groups = groupSenses(entry.uzbekSenses);

  useEffect(() => {
    let live = true;
    setSaved(null);
    vocabulary.findByWord(entry.word).then(
      (item) => live && setSaved(item),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [entry.word]);

  // Saves the word with one Uzbek sense, or with the whole entry (null).
  const save = async (sense: UzbekSense | null) => {
    setSaving(true);
    const item = await attempt(() => saveWord(wordToSave(entry, sense, context)));
    setSaving(false);
    if (!item) return;
    setSaved(item);
    notify(t("saveWord.saved", { word: item.word }));
  };
  const openSaved = (item: VocabularyItem) => {
    useNav.getState().openWord(item.id);
    // Over the notebook the panel would hide the word it opened.
    if (panelPlace(window.innerWidth, "vocabulary") === "over") close();
  };
  const other = (w: string) => void lookUp(w, { context: null });

  return (
    <article className="entry" lang="en">
      <div className="entry__title">
        <h3>{entry.word}</h3>
        <button className="icon-button icon-button--small" onClick={() => word && void lookUp(word, { force: true })} title={t("dict.refresh")} aria-label={t("dict.refresh")}>
          <RefreshCw size={14} />
        </button>
      </div>
      <PhoneticRow phonetics={entry.phonetics} fallback={entry.phonetic} />
      <SourceBadge result={result} />
      {entry.baseForm && (
        <p className="entry__forms">
          {t("dict.baseForm")}: <button className="link-button" onClick={() => other(entry.baseForm!)}>{entry.baseForm}</button>
        </p>
      )}
      {entry.verbForms && (
        <p className="entry__forms">
          {t("dict.verbForms")}: <strong>{entry.verbForms.base}</strong> · <strong>{entry.verbForms.past}</strong> · <strong>{entry.verbForms.pastParticiple}</strong>
        </p>
      )}
      {context && <p className="entry__context"><span className="muted">{t("dict.sentence")}:</span> {context.sentence}</p>}

      {saved ? (
        <button className="button button--on entry__save entry__save--saved" onClick={() => openSaved(saved)}>
          <BookmarkCheck size={15} /> {t("dict.saved")}
        </button>
      ) : (
        <button className="button button--primary entry__save" onClick={() => void save(null)} disabled={saving}>
          <BookmarkPlus size={15} /> {saving ? t("saveWord.saving") : t("dict.save")}
        </button>
      )}

      {groups.length > 0 && (
        <section className="entry__uzbek" lang="uz">
          <h4>{t("dict.uzbek")}</h4>
          {groups.map((group) => (
            <div key={group.partOfSpeech} className="sense-group">
              {group.partOfSpeech && <span className="entry__pos">{partOfSpeechName(group.partOfSpeech, language)}</span>}
              <ul>
                {group.senses.map((sense, i) => (
                  <li key={i} className={`uz-sense${sense.community ? " uz-sense--community" : ""}`}>
                    <span className="uz-sense__text">{sense.translation}</span>
                    <Level cefr={sense.cefr} estimated={sense.cefrEstimated} />
                    {sense.countable && <span className="muted uz-sense__countable">{countabilityName(sense.countable, language)}</span>}
                    {sense.community && (
                      <span className="badge badge--community" title={t("dict.community")}>
                        <Users size={11} /> {sense.contributors ? tc("dict.contributors", sense.contributors) : t("dict.community")}
                      </span>
                    )}
                    <button className="icon-button icon-button--small uz-sense__save" onClick={() => void save(sense)} disabled={saving} title={t("dict.saveWithSense", { sense: sense.translation })} aria-label={t("dict.saveWithSense", { sense: sense.translation })}>
                      <BookmarkPlus size={13} />
                    </button>
                    {sense.examples.length > 0 && <p className="uz-sense__example" lang="en">{sense.examples[0]}</p>}
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </section>
      )}

      {entry.meanings.length === 0 && <p className="muted">{t("dict.noMeanings")}</p>}
      {entry.meanings.map((meaning, i) => (
        <section key={i} className="meaning">
          <div className="meaning__head">
            <span className="entry__pos">{partOfSpeechName(meaning.partOfSpeech, language)}</span>
            <Level cefr={meaning.cefr} estimated={meaning.cefrEstimated} />
            {meaning.translation && <span className="meaning__translation" lang="uz">{meaning.translation}</span>}
          </div>
          <ol className="meaning__definitions">
            {meaning.definitions.map((d, j) => (
              <li key={j}>
                {d.definition}
                {d.example && <p className="meaning__example">“{d.example}”</p>}
              </li>
            ))}
          </ol>
          <WordChips label={t("dict.synonyms")} words={meaning.synonyms} onPick={other} />
          <WordChips label={t("dict.antonyms")} words={meaning.antonyms} onPick={other} />
        </section>
      ))}

      {(entry.attribution || entry.license || entry.sourceUrls.length > 0) && (
        <footer className="entry__credit">
          {entry.attribution && <p>{attributionName(entry.attribution, language)}</p>}
          {entry.license && <p>{t("dict.licence", { licence: entry.license })}</p>}
          {entry.sourceUrls.map((url) => (
            <p key={url} className="entry__url" title={url}>{t("dict.source")}: {url}</p>
          ))}
        </footer>
      )}
    </article>
  );
}

function WordChips({ label, words, onPick }: { label: string; words: string[]; onPick: (word: string) => void }) {
  if (words.length === 0) return null;
  return (
    <p className="meaning__related">
      <span className="muted">{label}:</span>
      {words.map((w) => (
        <button key={w} className="chip chip--small" onClick={() => onPick(w)}>{w}</button>
      ))}
    </p>
  );
}
