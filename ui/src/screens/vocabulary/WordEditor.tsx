// The word editor: every field of an entry, its meanings with synonyms and antonyms, verb forms,
// tags and groups. A refusal from the native side is shown at the field it is about. The notebook
// shows it beside the list; the review opens it over a session to give a word its meaning.
import { BookOpen, Check, ChevronDown, ChevronRight, FileText, Plus, Star, Trash2, X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { vocabulary } from "../../ipc/commands";
import { failureOf } from "../../ipc/failure";
import type { Tag, VocabularyItem, VocabularyStatus } from "../../ipc/types";
import { attempt, reportFailure } from "../../stores/notices";
import { useVocabulary, type Editing } from "../../stores/vocabulary";
import {
  BUILT_IN_TAGS, draftFromItem, emptyDraft, emptySense, inputFromDraft, isBlankDraft, isEmptyPatch, isStatusTag, patchFromDraft, tidyTagName, withTag,
  type SenseDraft, type WordDraft,
} from "./draft";

import { fieldOfFailure, type FieldKey } from "./fieldErrors";
import { STATUSES } from "./filter";
import { Confirm } from "../../components/Confirm";
import { TagDot } from "./parts";
import { currentLanguage, t, type Language } from "../../i18n";
import { formatDate } from "../../i18n/formats";
import { failureText } from "../../i18n/failures";
import { partOfSpeechFromName, partOfSpeechName, tagName } from "../../i18n/names";
import { useNeedsReview } from "../../lib/needsReview";
import { searchFolded } from "../../lib/text";
import "./vocabulary.css";

const PARTS_OF_SPEECH = ["noun", "verb", "adjective", "adverb", "phrasal verb", "idiom", "preposition", "conjunction", "pronoun", "interjection", "phrase"];

/** `startAt` is the field that takes the focus once the word is loaded. Given `onSaved`, the editor
 *  is opened over other work: a save of the word's changes closes it and hands over the word.
 *  `onDeleted` is told of the word's delete, which closes the editor too. */
export function WordEditor({
  editing, startAt, onSaved, onDeleted,
}: { editing: Exclude<Editing, null>; startAt?: FieldKey; onSaved?: (item: VocabularyItem) => void; onDeleted?: (wordId: string) => void }) {
  const [item, setItem] = useState<VocabularyItem | null>(null);
  const [draft, setDraft] = useState<WordDraft | null>(() => {
    if (editing.kind !== "new") return null;
    const scope = useVocabulary.getState().filter.scope;
    return emptyDraft(scope.kind === "group" ? [scope.id] : []);
  });
  const [errors, setErrors] = useState<Partial<Record<FieldKey, string>>>({});
  const [saving, setSaving] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  // Said in the footer rather than in a corner notice, which would cover the buttons.
  const [note, setNote] = useState<string | null>(editing.kind === "word" ? editing.note ?? null : null);
  // Why a status typed as a tag was not added. Kept apart from a save's refusals, which take the
  // focus: this comes as the learner leaves the tags field too.
  const [tagsNotice, setTagsNotice] = useState<string | null>(null);
  const panel = useRef<HTMLElement>(null);
  // What had the focus in the editor before a question about unsaved changes took it (a click
  // elsewhere may have taken it first): Keep editing gives it back.
  const lastFocused = useRef<HTMLElement | null>(null);
  const notebook = useVocabulary.getState;

  useEffect(() => {
    if (editing.kind !== "word") return;
    let live = true;
    vocabulary.get(editing.id).then(
      (loaded) => {
        if (!live) return;
        setItem(loaded);
        setDraft(draftFromItem(loaded));
      },
      (reason) => {
        if (!live) return;
        reportFailure(reason);
        notebook().edit(null);
      },
    );
    return () => {
      live = false;
    };
  }, [editing, notebook]);

  const focusField = (key: string) =>
    panel.current?.querySelector<HTMLElement>(`[data-field="${key}"] input, [data-field="${key}"] textarea`)?.focus();
  useEffect(() => {
    const key = Object.keys(errors)[0];
    if (key) focusField(key);
  }, [errors]);

  const pending = useVocabulary((s) => s.pending);
  const dirty = draft !== null && (item ? !isEmptyPatch(patchFromDraft(item, draft)) : !isBlankDraft(draft));
  useEffect(() => notebook().setDirty(dirty), [dirty, notebook]);
  useEffect(() => () => notebook().setDirty(false), [notebook]);

  // The footer's keys work while nothing else has the focus: the editor takes it when it opens
  // without it and when a save took it away (the Save button loses it while it is disabled).
  const loaded = draft !== null;
  useEffect(() => {
    if (loaded && startAt) focusField(startAt);
  }, [loaded, startAt]);
  useEffect(() => {
    if (loaded && !saving && (document.activeElement === null || document.activeElement === document.body)) {
      panel.current?.focus({ preventScroll: true });
    }
  }, [loaded, saving]);

  if (!draft) {
    return <aside className="word-editor word-editor--loading" aria-label={t("editor.word")} aria-busy />;
  }

  const change = (next: Partial<WordDraft>, clears: FieldKey[] = []) => {
    setDraft({ ...draft, ...next });
    setNote(null);
    if (clears.some((key) => errors[key]) || errors.form) {
      const left = { ...errors };
      for (const key of [...clears, "form" as const]) delete left[key];
      setErrors(left);
    }
  };

  const save = async () => {
    if (saving) return;
    setSaving(true);
    const started = Date.now();
    try {
      if (item) {
        const patch = patchFromDraft(item, draft);
        if (isEmptyPatch(patch)) return setNote(t("editor.nothingChanged"));
        const updated = await vocabulary.update(item.id, patch);
        notebook().replaceItem(updated);
        notebook().changed();
        if (onSaved) {
          notebook().setDirty(false);
          notebook().edit(null);
          return onSaved(updated);
        }
        setItem(updated);
        setDraft(draftFromItem(updated));
        setErrors({});
        setNote(t("editor.saved"));
      } else {
        const saved = await vocabulary.save(inputFromDraft(draft));
        notebook().changed();
        notebook().setDirty(false);
        notebook().edit({ kind: "word", id: saved.id, note: saved.createdAt < started ? t("editor.alreadyThere") : t("editor.added") });
      }
    } catch (reason) {
      const failure = failureOf(reason);
      const field = fieldOfFailure(failure, draft, item ? "update" : "save");
      if (field === "form" && failure.code !== "VALIDATION") reportFailure(reason, () => void save());
      setErrors({ [field]: failureText(failure, currentLanguage()) });
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    if (!item || !(await notebook().deleteWords([item.id]))) return;
    notebook().edit(null);
    onDeleted?.(item.id);
  };

  const keepEditing = () => {
    notebook().keepEditing();
    (lastFocused.current?.isConnected ? lastFocused.current : panel.current)?.focus();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    const mod = event.ctrlKey || event.metaKey;
    if (mod && (event.key === "s" || event.key === "Enter")) {
      event.preventDefault();
      void save();
    } else if (event.key === "Escape" && !event.defaultPrevented) {
      event.preventDefault();
      notebook().edit(null);
    }
  };

  const error = (key: FieldKey) => errors[key];
  const text = (key: "translation" | "definition" | "example" | "contextSentence" | "personalNote") => ({
    value: draft[key],
    onChange: (e: React.ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) => change({ [key]: e.target.value }, [key]),
  });

  return (
    <aside
      className="word-editor" ref={panel} tabIndex={-1} aria-label={item ? t("editor.wordLabel", { word: item.word }) : t("editor.newWord")} onKeyDown={onKeyDown}
      onFocus={(e) => {
        if (!e.target.closest(".confirm")) lastFocused.current = e.target;
      }}
    >
      <header className="word-editor__head">
        <h2>{item ? t("editor.edit") : t("editor.newWord")}</h2>
        {item && (
          <>
            <button
              className={`icon-button icon-button--star${item.isFavorite ? " icon-button--on" : ""}`}
              onClick={async () => {
                const updated = await attempt(() => vocabulary.setFavorite(item.id, !item.isFavorite));
                if (updated) {
                  setItem(updated);
                  notebook().replaceItem(updated);
                }
              }}
              aria-pressed={item.isFavorite}
              aria-label={item.isFavorite ? t("editor.unfavourite") : t("editor.favourite")}
              title={t("editor.favouriteTitle")}
            >
              <Star size={17} fill={item.isFavorite ? "currentColor" : "none"} />
            </button>
            <button className="icon-button" onClick={() => setConfirmDelete(true)} aria-label={t("editor.delete")} title={t("editor.delete")}>
              <Trash2 size={16} />
            </button>
          </>
        )}
        <button type="button" className="button button--primary button--small word-editor__save" onClick={() => void save()} disabled={saving} title={t("editor.saveTitle")}>
          {saving ? t("editor.saving") : item ? t("editor.save") : t("editor.add")}
        </button>
        <button className="icon-button" onClick={() => notebook().edit(null)} aria-label={t("editor.close")} title={t("editor.closeTitle")}>
          <X size={17} />
        </button>
      </header>
      {pending !== undefined && (
        <Confirm
          className="word-editor__confirm"
          message={t("editor.leaveConfirm", { what: item ? t("editor.theWord", { word: item.word }) : t("editor.theNewWord") })}
          confirmLabel={t("editor.discard")}
          cancelLabel={t("editor.keepEditing")}
          onCancel={keepEditing}
          onConfirm={() => notebook().discard()}
        />
      )}
      {confirmDelete && item && (
        <Confirm
          className="word-editor__confirm"
          message={t("editor.deleteConfirm", { word: item.word })}
          confirmLabel={t("editor.delete")}
          onCancel={() => setConfirmDelete(false)}
          onConfirm={() => void remove()}
        />
      )}

      <form
        className="word-editor__body"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
        noValidate
      >
        <Field name="word" label={t("editor.wordOrPhrase")} error={error("word")}>
          <input
            className="input word-editor__word"
            value={draft.word}
            onChange={(e) => change({ word: e.target.value }, ["word"])}
            aria-label={t("editor.wordOrPhrase")}
            autoFocus={!item}
            aria-invalid={error("word") ? true : undefined}
            placeholder={t("editor.wordPlaceholder")}
          />
        </Field>
        <div className="word-editor__pair">
          <Field name="translation" label={t("editor.translation")} error={error("translation")}>
            <input className="input" {...text("translation")} aria-label={t("editor.translation")} placeholder={t("editor.uzbek")} />
          </Field>
          <Field name="partOfSpeech" label={t("editor.partOfSpeech")} error={error("partOfSpeech")}>
            <input className="input" {...partOfSpeech(draft.partOfSpeech, (value) => change({ partOfSpeech: value }, ["partOfSpeech"]))} aria-label={t("editor.partOfSpeech")} list="parts-of-speech" />
          </Field>
        </div>
        <Field name="definition" label={t("editor.definition")} error={error("definition")}>
          <textarea className="input textarea" rows={2} {...text("definition")} aria-label={t("editor.definition")} />
        </Field>
        <Field name="example" label={t("editor.example")} error={error("example")}>
          <textarea className="input textarea" rows={2} {...text("example")} aria-label={t("editor.example")} />
        </Field>
        <Field
          name="contextSentence"
          label={t("editor.whereMet")}
          error={error("contextSentence")}
          aside={item?.sourceNoteId ? (
            <button
              type="button"
              className="word-editor__source"
              onClick={() => notebook().setFilter({ sourceNote: { id: item.sourceNoteId!, title: item.sourceNoteTitle ?? t("editor.aNote") } })}
              title={t("editor.showFromNote")}
            >
              <FileText size={12} /> {item.sourceNoteTitle ?? t("editor.aNote")}
            </button>
          ) : undefined}
        >
          <textarea className="input textarea" rows={2} {...text("contextSentence")} aria-label={t("editor.context")} />
        </Field>

        <div className="word-editor__field">
          <span className="word-editor__label">{t("vocab.status")}</span>
          <div className="segmented" role="radiogroup" aria-label={t("vocab.status")}>
            {STATUSES.map((s) => (
              <button
                key={s.value}
                type="button"
                role="radio"
                aria-checked={draft.status === s.value}
                className={`segmented__option segmented__option--${s.value}${draft.status === s.value ? " segmented__option--on" : ""}`}
                onClick={() => change({ status: s.value as VocabularyStatus })}
              >
                {t(s.label)}
              </button>
            ))}
          </div>
        </div>

        <Senses draft={draft} errors={errors} change={change} />
        <VerbFormsField draft={draft} error={error("verbBase")} change={change} />

        <Field name="tags" label={t("editor.tags")} error={error("tags") ?? tagsNotice ?? undefined}>
          <TagInput names={draft.tags} onChange={(tags) => change({ tags }, ["tags"])} onNotice={setTagsNotice} label={t("editor.tags")} />
        </Field>
        <GroupsField draft={draft} error={error("groups")} change={change} />
        <Field name="personalNote" label={t("editor.personalNote")} error={error("personalNote")}>
          <textarea className="input textarea" rows={2} {...text("personalNote")} aria-label={t("editor.personalNote")} placeholder={t("editor.personalNoteHint")} />
        </Field>

        {errors.form && <p className="field-error field-error--form" role="alert">{errors.form}</p>}
        <datalist id="parts-of-speech">{PARTS_OF_SPEECH.map((p) => <option key={p} value={partOfSpeechName(p, currentLanguage())} />)}</datalist>
      </form>

      <footer className="word-editor__foot">
        {note ? (
          <p className="word-editor__note" role="status"><Check size={14} /> {note}</p>
        ) : (
          item && <Facts item={item} />
        )}
        <span className="word-editor__keys"><kbd>Ctrl</kbd> <kbd>S</kbd> {t("editor.keysSave")} · <kbd>Esc</kbd> {t("editor.keysClose")}</span>
      </footer>
    </aside>
  );
}

function Field({ name, label, error, aside, children }: { name: FieldKey; label: string; error?: string; aside?: ReactNode; children: ReactNode }) {
  return (
    <div className={`word-editor__field${error ? " word-editor__field--invalid" : ""}`} data-field={name}>
      <span className="word-editor__label">{label}{aside}</span>
      {children}
      {error && <p className="field-error" role="alert">{error}</p>}
    </div>
  );
}

function Senses({ draft, errors, change }: { draft: WordDraft; errors: Partial<Record<FieldKey, string>>; change: (next: Partial<WordDraft>, clears?: FieldKey[]) => void }) {
  const update = (index: number, sense: Partial<SenseDraft>) =>
    change({ senses: draft.senses.map((s, i) => (i === index ? { ...s, ...sense } : s)) }, [`sense${index}`]);
  return (
    <section className="word-editor__section" aria-label={t("editor.meanings")}>
      <div className="word-editor__section-head">
        <h3><BookOpen size={14} /> {t("editor.moreMeanings")}</h3>
        <button type="button" className="button button--small" onClick={() => change({ senses: [...draft.senses, emptySense()] })} disabled={draft.senses.length >= 12}>
          <Plus size={13} /> {t("editor.addMeaning")}
        </button>
      </div>
      {draft.senses.length === 0 && <p className="word-editor__hint">{t("editor.meaningsHint")}</p>}
      {draft.senses.map((sense, index) => {
        const key: FieldKey = `sense${index}`;
        return (
          <div key={sense.key} className={`sense${errors[key] ? " sense--invalid" : ""}`} data-field={key} aria-label={t("editor.meaning", { n: index + 1 })} role="group">
            <div className="sense__head">
              <span className="sense__number">{index + 1}</span>
              <input className="input input--small sense__pos" {...partOfSpeech(sense.partOfSpeech, (value) => update(index, { partOfSpeech: value }))} placeholder={t("editor.posPlaceholder")} aria-label={t("editor.meaningPos", { n: index + 1 })} list="parts-of-speech" />
              <input className="input input--small" value={sense.translation} onChange={(e) => update(index, { translation: e.target.value })} placeholder={t("editor.translationPlaceholder")} aria-label={t("editor.meaningTranslation", { n: index + 1 })} />
              <button type="button" className="icon-button icon-button--small" onClick={() => change({ senses: draft.senses.filter((_, i) => i !== index) }, [key])} aria-label={t("editor.removeMeaning", { n: index + 1 })}>
                <X size={14} />
              </button>
            </div>
            <textarea className="input textarea" rows={2} value={sense.definition} onChange={(e) => update(index, { definition: e.target.value })} placeholder={t("editor.definitionPlaceholder")} aria-label={t("editor.meaningDefinition", { n: index + 1 })} />
            <input className="input input--small" value={sense.example} onChange={(e) => update(index, { example: e.target.value })} placeholder={t("editor.examplePlaceholder")} aria-label={t("editor.meaningExample", { n: index + 1 })} />
            <div className="sense__terms">
              <div>
                <span className="sense__label">{t("editor.synonyms")}</span>
                <TagInput names={sense.synonyms} onChange={(synonyms) => update(index, { synonyms })} label={t("editor.meaningSynonyms", { n: index + 1 })} placeholder={t("editor.typeEnter")} plain />
              </div>
              <div>
                <span className="sense__label">{t("editor.antonyms")}</span>
                <TagInput names={sense.antonyms} onChange={(antonyms) => update(index, { antonyms })} label={t("editor.meaningAntonyms", { n: index + 1 })} placeholder={t("editor.typeEnter")} plain />
              </div>
            </div>
            {errors[key] && <p className="field-error" role="alert">{errors[key]}</p>}
          </div>
        );
      })}
    </section>
  );
}

function VerbFormsField({ draft, error, change }: { draft: WordDraft; error?: string; change: (next: Partial<WordDraft>, clears?: FieldKey[]) => void }) {
  const forms = draft.verbForms;
  const [open, setOpen] = useState(forms.base !== "" || /verb/i.test(draft.partOfSpeech));
  const set = (key: keyof typeof forms, value: string) => change({ verbForms: { ...forms, [key]: value } }, ["verbBase"]);
  return (
    <section className="word-editor__section" aria-label={t("editor.verbForms")} data-field="verbBase">
      <button type="button" className="word-editor__toggle" onClick={() => setOpen(!open)} aria-expanded={open || !!error}>
        {open || error ? <ChevronDown size={14} /> : <ChevronRight size={14} />} {t("editor.verbForms")}
      </button>
      {(open || error) && (
        <>
          <div className="word-editor__triple">
            <input className={`input input--small${error ? " input--invalid" : ""}`} value={forms.base} onChange={(e) => set("base", e.target.value)} placeholder={t("editor.basePlaceholder")} aria-label={t("editor.base")} aria-invalid={error ? true : undefined} />
            <input className="input input--small" value={forms.past} onChange={(e) => set("past", e.target.value)} placeholder={t("editor.pastPlaceholder")} aria-label={t("editor.past")} />
            <input className="input input--small" value={forms.pastParticiple} onChange={(e) => set("pastParticiple", e.target.value)} placeholder={t("editor.participlePlaceholder")} aria-label={t("editor.participle")} />
          </div>
          {error && <p className="field-error" role="alert">{error}</p>}
        </>
      )}
    </section>
  );
}

/** The built-in tag a name typed as a tag stands for: its stored name or its name in `language`,
 *  letter case and apostrophe marks aside (Oʻrganilgan is also typed O'rganilgan). */
function builtInTagNamed(typed: string, language: Language) {
  const wanted = searchFolded(tidyTagName(typed));
  return BUILT_IN_TAGS.find((tag) => [tag.name, tagName(tag, language)].some((name) => searchFolded(name) === wanted));
}

/** Names typed as chips: Enter or a comma adds one, Backspace in the empty field takes the last
 *  back. Tags offer the notebook's tags in their colours; a new name becomes a tag on saving.
 *  A built-in tag's name is that tag, never a new one; a status tag is not added at all, and
 *  `onNotice` is told why (and told null once the learner types again). */
function TagInput({ names, onChange, onNotice, label, placeholder = t("editor.addTag"), plain = false }: {
  names: string[]; onChange: (names: string[]) => void; onNotice?: (message: string | null) => void; label: string; placeholder?: string; plain?: boolean;
}) {
  const tags = useVocabulary((s) => s.tags);
  const [text, setText] = useState("");
  const [active, setActive] = useState(0);
  const lower = text.trim().toLowerCase();
  const language = currentLanguage();
  // A built-in tag is found and shown under its name in the interface language too.
  const matches = (tag: Tag) => [tag.name, tagName(tag, language)].some((name) => name.toLowerCase().includes(lower));
  const builtInNamed = (typed: string) => (plain ? undefined : builtInTagNamed(typed, language));
  // A built-in tag's name typed in full is that tag: Enter takes it, not a tag that only contains it.
  const suggestions = plain || !lower || builtInNamed(text)
    ? []
    : tags.filter((t) => !isStatusTag(t.id) && matches(t) && !names.some((n) => n.toLowerCase() === t.name.toLowerCase())).slice(0, 6);
  const add = (typed: string) => {
    const builtIn = builtInNamed(typed);
    if (builtIn && isStatusTag(builtIn.id)) onNotice?.(t("editor.statusNotTag", { name: tagName(builtIn, language), status: t("vocab.status") }));
    else onChange(withTag(names, builtIn?.name ?? typed));
    setText("");
    setActive(0);
  };
  const tagNamed = (name: string) => tags.find((t) => t.name.toLowerCase() === name.toLowerCase());
  const colorOf = (name: string) => tagNamed(name)?.color;
  const shown = (name: string) => {
    const tag = plain ? undefined : tagNamed(name);
    return tag ? tagName(tag, language) : name;
  };
  return (
    <div className={`chip-input${plain ? " chip-input--plain" : ""}`}>
      {names.map((name) => {
        const color = plain ? undefined : colorOf(name);
        return (
          <span key={name} className={`chip-input__chip${!plain && !color ? " chip-input__chip--new" : ""}`} title={!plain && !color ? t("editor.newTag") : undefined}>
            {!plain && <TagDot color={color ?? "#64748B"} />}
            {shown(name)}
            <button type="button" onClick={() => onChange(names.filter((n) => n !== name))} aria-label={t("editor.remove", { name: shown(name) })}><X size={11} /></button>
          </span>
        );
      })}
      <input
        className="chip-input__field"
        value={text}
        onChange={(e) => {
          onNotice?.(null);
          if (e.target.value.endsWith(",")) add(e.target.value.slice(0, -1));
          else setText(e.target.value);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter" && text.trim()) {
            e.preventDefault();
            add(suggestions[active]?.name ?? text);
          } else if (e.key === "Backspace" && !text && names.length > 0) {
            onChange(names.slice(0, -1));
          } else if (e.key === "ArrowDown" && suggestions.length > 0) {
            e.preventDefault();
            setActive((active + 1) % suggestions.length);
          } else if (e.key === "ArrowUp" && suggestions.length > 0) {
            e.preventDefault();
            setActive((active - 1 + suggestions.length) % suggestions.length);
          } else if (e.key === "Escape" && text) {
            e.preventDefault();
            setText("");
          }
        }}
        onBlur={() => text.trim() && add(text)}
        placeholder={names.length === 0 ? placeholder : ""}
        aria-label={label}
      />
      {suggestions.length > 0 && (
        <div className="popover chip-input__suggestions" role="listbox" aria-label={t("editor.matchingTags")}>
          {suggestions.map((tag, i) => (
            <button
              key={tag.id}
              type="button"
              role="option"
              aria-selected={i === active}
              className={`popover__item${i === active ? " popover__item--active" : ""}`}
              onMouseDown={(e) => {
                e.preventDefault();
                add(tag.name);
              }}
            >
              <TagDot color={tag.color} /> {tagName(tag, language)} <span className="muted">{tag.usageCount}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function GroupsField({ draft, error, change }: { draft: WordDraft; error?: string; change: (next: Partial<WordDraft>, clears?: FieldKey[]) => void }) {
  const groups = useVocabulary((s) => s.groups);
  const folders = useVocabulary((s) => s.folders);
  if (groups.length === 0) return null;
  const toggle = (id: string) =>
    change({ groupIds: draft.groupIds.includes(id) ? draft.groupIds.filter((g) => g !== id) : [...draft.groupIds, id] }, ["groups"]);
  return (
    <div className={`word-editor__field${error ? " word-editor__field--invalid" : ""}`} data-field="groups">
      <span className="word-editor__label">{t("editor.groups")}</span>
      <div className="chips" role="group" aria-label={t("editor.groups")}>
        {groups.map((group) => {
          const on = draft.groupIds.includes(group.id);
          const folder = folders.find((f) => f.id === group.folderId);
          return (
            <button key={group.id} type="button" className={`chip${on ? " chip--on" : ""}`} aria-pressed={on} onClick={() => toggle(group.id)} title={folder ? t("editor.inFolder", { name: folder.name }) : undefined}>
              {group.name}
            </button>
          );
        })}
      </div>
      {error && <p className="field-error" role="alert">{error}</p>}
    </div>
  );
}

/** A part-of-speech field: shows a stored English name in the interface language and stores what
 *  is typed in English when it names a known part. A text that would not come back as it is
 *  ("adj", typed as such) stays as it is, so the field never changes under the learner's hands. */
function partOfSpeech(stored: string, onChange: (value: string) => void) {
  const language = currentLanguage();
  const shown = partOfSpeechName(stored, language);
  return {
    value: partOfSpeechFromName(shown, language) === stored ? shown : stored,
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => onChange(partOfSpeechFromName(e.target.value, language)),
  };
}

function Facts({ item }: { item: VocabularyItem }) {
  const date = (ms: number) => formatDate(ms, currentLanguage(), "full");
  const dueTimeCome = item.dueAt !== null && item.dueAt <= Date.now();
  // A word may need review before its due time: when it is weak, or was answered wrongly lately.
  // It is not said to be due then, as the notebook's "Due now" would not list it.
  const needsReview = useNeedsReview(item, !dueTimeCome);
  const due = dueTimeCome
    ? t("editor.dueNow")
    : needsReview ? t("editor.needsReview")
    : needsReview === false && item.dueAt !== null ? t("editor.due", { date: date(item.dueAt) }) : null;
  return (
    <p className="word-editor__facts">
      {t("editor.addedOn", { date: date(item.createdAt) })}
      {due && <> · {due}</>}
      {item.reviewRepetitions > 0 && <> · {t("editor.inARow", { count: item.reviewRepetitions })}</>}
    </p>
  );
}
