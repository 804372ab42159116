// The words of the notebook: the filters, the selection's actions and one virtual list that
// fetches its rows page by page as they scroll into view.
import { useVirtualizer } from "@tanstack/react-virtual";
import {
  ArrowRightLeft, CalendarClock, FileText, FolderInput, FolderMinus, GraduationCap, Plus, Search, Sparkles, Star, Trash2, X,
} from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { currentLanguage, numberText, t, tc } from "../../i18n";
import { partOfSpeechName, tagName } from "../../i18n/names";
import type { VocabularyItem, VocabularyStatus } from "../../ipc/types";
import { useNav } from "../../stores/nav";
import { MAX_BULK, useVocabulary } from "../../stores/vocabulary";
import { isStatusTag } from "./draft";
import { DEFAULT_FILTER, isNarrowed, SORTS, STATUSES } from "./filter";
import { PAGE_SIZE, reachableRows, rowAt } from "./paging";
import { Confirm } from "../../components/Confirm";
import { GroupPicker, TagDot } from "./parts";

const ROW_HEIGHT = 62;

export function WordList() {
  const filter = useVocabulary((s) => s.filter);
  const total = useVocabulary((s) => s.total);
  const groups = useVocabulary((s) => s.groups);
  const edit = useVocabulary((s) => s.edit);
  const selectionSize = useVocabulary((s) => s.selection.size);
  const scope = filter.scope;
  const group = scope.kind === "group" ? groups.find((g) => g.id === scope.id) : undefined;
  const title = scope.kind === "all" ? t("vocab.all") : scope.kind === "ungrouped" ? t("vocab.ungrouped") : group?.name ?? t("vocab.group");

  return (
    <div className="word-list">
      <header className="word-list__head">
        <div className="word-list__title">
          <div className="word-list__heading">
            <h1>{title}</h1>
            <p className="word-list__count" aria-live="polite">
              {total === null ? t("vocab.loading") : tc("common.words", total)}
              {group && (
                <span className="word-list__stats">
                  <span title={t("vocab.toReviewTitle")}>{t("vocab.toReview", { count: numberText(group.stats.dueCount) })}</span>
                  <span title={t("vocab.weakTitle")}>{t("vocab.weak", { count: numberText(group.stats.weakCount) })}</span>
                  <span title={t("vocab.strongTitle")}>{t("vocab.strong", { count: numberText(group.stats.strongCount) })}</span>
                </span>
              )}
            </p>
          </div>
          {group && group.stats.wordCount > 0 && (
            <button className="button" onClick={() => useNav.getState().startReview({ mode: "scheduled", scope: { kind: "group", groupId: group.id } })}>
              <GraduationCap size={15} /> {t("vocab.reviewGroup")}
            </button>
          )}
          <button className="button button--primary" onClick={() => edit({ kind: "new" })} title={t("vocab.newWordTitle")}>
            <Plus size={15} /> {t("vocab.newWord")}
          </button>
        </div>
        <Filters />
        {selectionSize > 0 ? <SelectionBar /> : <ActiveFilters />}
      </header>
      <Rows />
    </div>
  );
}

function Filters() {
  const filter = useVocabulary((s) => s.filter);
  const setFilter = useVocabulary((s) => s.setFilter);
  const [query, setQuery] = useState(filter.query);
  const search = useRef<HTMLInputElement>(null);

  useEffect(() => setQuery(filter.query), [filter.query]);
  useEffect(() => {
    const timer = setTimeout(() => {
      if (query !== useVocabulary.getState().filter.query) setFilter({ query });
    }, 180);
    return () => clearTimeout(timer);
  }, [query, setFilter]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement;
      if (event.key === "/" && !target.closest("input, textarea, select, [contenteditable]")) {
        event.preventDefault();
        search.current?.focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const chip = (on: boolean, label: string, icon: React.ReactNode, change: () => void, hint: string) => (
    <button className={`chip${on ? " chip--on" : ""}`} onClick={change} aria-pressed={on} title={hint}>
      {icon} {label}
    </button>
  );
  return (
    <div className="word-list__filters">
      <label className="field-with-icon word-list__search">
        <Search size={15} />
        <input
          ref={search}
          className="input"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape" && query) {
              e.stopPropagation();
              setQuery("");
            } else if (e.key === "ArrowDown") {
              e.preventDefault();
              document.querySelector<HTMLElement>(".word-rows")?.focus();
            }
          }}
          placeholder={t("vocab.search")}
          aria-label={t("vocab.searchLabel")}
        />
        <kbd className="word-list__kbd">/</kbd>
      </label>
      <select
        className="select select--small"
        value={filter.status ?? ""}
        onChange={(e) => setFilter({ status: (e.target.value || null) as VocabularyStatus | null })}
        aria-label={t("vocab.status")}
      >
        <option value="">{t("vocab.anyStatus")}</option>
        {STATUSES.map((s) => <option key={s.value} value={s.value}>{t(s.label)}</option>)}
      </select>
      <select className="select select--small" value={filter.sort} onChange={(e) => setFilter({ sort: e.target.value as typeof filter.sort })} aria-label={t("vocab.order")}>
        {SORTS.map((s) => <option key={s.value} value={s.value}>{t(s.label)}</option>)}
      </select>
      <div className="word-list__chips">
        {chip(filter.favoritesOnly, t("vocab.favourites"), <Star size={13} />, () => setFilter({ favoritesOnly: !filter.favoritesOnly }), t("vocab.favouritesHint"))}
        {chip(filter.dueOnly, t("vocab.dueNow"), <CalendarClock size={13} />, () => setFilter({ dueOnly: !filter.dueOnly }), t("vocab.dueNowHint"))}
        {chip(filter.studyReady, t("vocab.needsReview"), <Sparkles size={13} />, () => setFilter({ studyReady: !filter.studyReady }), t("vocab.needsReviewHint"))}
      </div>
    </div>
  );
}

function ActiveFilters() {
  const filter = useVocabulary((s) => s.filter);
  const tags = useVocabulary((s) => s.tags);
  const setFilter = useVocabulary((s) => s.setFilter);
  if (filter.tagIds.length === 0 && !filter.sourceNote && !isNarrowed(filter)) return null;
  return (
    <div className="word-list__active">
      {filter.tagIds.map((id) => {
        const tag = tags.find((t) => t.id === id);
        const name = tag ? tagName(tag, currentLanguage()) : "";
        return (
          <button key={id} className="chip chip--on" onClick={() => setFilter({ tagIds: filter.tagIds.filter((t) => t !== id) })} aria-label={t("vocab.stopTag", { name })}>
            {tag && <TagDot color={tag.color} />} {name || t("vocab.tag")} <X size={12} />
          </button>
        );
      })}
      {filter.sourceNote && (
        <button className="chip chip--on" onClick={() => setFilter({ sourceNote: null })} aria-label={t("vocab.stopNote")}>
          <FileText size={13} /> {t("vocab.fromNote", { title: filter.sourceNote.title })} <X size={12} />
        </button>
      )}
      <button
        className="button button--ghost button--small"
        onClick={() => setFilter({ ...DEFAULT_FILTER, scope: filter.scope, sort: filter.sort })}
      >
        {t("vocab.clearFilters")}
      </button>
    </div>
  );
}

function SelectionBar() {
  const selection = useVocabulary((s) => s.selection);
  const total = useVocabulary((s) => s.total) ?? 0;
  const scope = useVocabulary((s) => s.filter.scope);
  const groups = useVocabulary((s) => s.groups);
  const folders = useVocabulary((s) => s.folders);
  const notebook = useVocabulary.getState;
  const [picking, setPicking] = useState<"add" | "move" | null>(null);
  const [confirming, setConfirming] = useState(false);
  const ids = [...selection];
  const inGroup = scope.kind === "group" ? scope.id : null;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.target as HTMLElement).closest("input, textarea, select, [contenteditable]")) return;
      if (event.key === "Delete") setConfirming(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (confirming) {
    return (
      <Confirm
        className="word-list__selection"
        message={tc("vocab.deleteWordsConfirm", ids.length)}
        confirmLabel={t("vocab.deleteWords", { words: tc("common.words", ids.length) })}
        onCancel={() => setConfirming(false)}
        onConfirm={() => void notebook().deleteWords(ids).then(() => setConfirming(false))}
      />
    );
  }
  return (
    <div className="word-list__selection" role="toolbar" aria-label={t("vocab.selectedWords")}>
      <span className="word-list__selected"><strong>{numberText(selection.size)}</strong> {t("vocab.selected")}</span>
      {selection.size < Math.min(total, MAX_BULK) && (
        <button className="button button--ghost button--small" onClick={() => void notebook().selectAll()}>
          {t("vocab.selectAll")}{total > MAX_BULK ? t("vocab.selectFirst", { count: numberText(MAX_BULK) }) : ""}
        </button>
      )}
      <button className="button button--ghost button--small" onClick={() => notebook().clearSelection()}>{t("vocab.clear")}</button>
      <span className="spacer" />
      <button className="button button--small" onClick={() => useNav.getState().startReview({ mode: "practice", scope: { kind: "selected", wordIds: ids } })} title={t("vocab.reviewSelectedTitle")}>
        <GraduationCap size={14} /> {t("vocab.reviewSelected")}
      </button>
      <div className="menu">
        <button className="button button--small" onClick={() => setPicking(picking === "add" ? null : "add")} aria-expanded={picking === "add"}>
          <FolderInput size={14} /> {t("vocab.addToGroup")}
        </button>
        {picking === "add" && (
          <GroupPicker label={t("vocab.addToGroup")} groups={groups} folders={folders} onClose={() => setPicking(null)}
            onPick={(g) => { setPicking(null); void notebook().addToGroup(g.id, ids); }} />
        )}
      </div>
      {inGroup && (
        <div className="menu">
          <button className="button button--small" onClick={() => setPicking(picking === "move" ? null : "move")} aria-expanded={picking === "move"}>
            <ArrowRightLeft size={14} /> {t("vocab.moveToGroup")}
          </button>
          {picking === "move" && (
            <GroupPicker label={t("vocab.moveToGroup")} groups={groups} folders={folders} exclude={inGroup} onClose={() => setPicking(null)}
              onPick={(g) => { setPicking(null); void notebook().moveToGroup(inGroup, g.id, ids); }} />
          )}
        </div>
      )}
      {inGroup && (
        <button className="button button--small" onClick={() => void notebook().removeFromGroup(inGroup, ids)} title={t("vocab.removeFromGroupTitle")}>
          <FolderMinus size={14} /> {t("vocab.removeFromGroup")}
        </button>
      )}
      <button className="button button--small button--danger" onClick={() => setConfirming(true)} title={t("vocab.deleteTitle")}>
        <Trash2 size={14} /> {t("vocab.delete")}
      </button>
    </div>
  );
}

function Rows() {
  const filter = useVocabulary((s) => s.filter);
  const total = useVocabulary((s) => s.total);
  const pages = useVocabulary((s) => s.pages);
  const stalePages = useVocabulary((s) => s.stalePages);
  const failed = useVocabulary((s) => s.failed);
  const selection = useVocabulary((s) => s.selection);
  const editing = useVocabulary((s) => s.editing);
  const showRange = useVocabulary((s) => s.showRange);
  const scroller = useRef<HTMLDivElement>(null);
  const [cursor, setCursor] = useState(0);
  const anchor = useRef<number | null>(null);
  const rows = reachableRows(total ?? 0);
  const waiting = pages.size === 0 && stalePages.size > 0;

  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 8,
  });
  const items = virtualizer.getVirtualItems();
  const first = items[0]?.index ?? 0;
  const last = items[items.length - 1]?.index ?? 0;

  // Rows are asked for at once; a fast fling may pass pages while a few requests are out, so the
  // range is asked again once scrolling pauses.
  useEffect(() => {
    showRange(first, last);
    const timer = setTimeout(() => showRange(first, last), 120);
    return () => clearTimeout(timer);
  }, [first, last, showRange]);

  useEffect(() => {
    scroller.current?.scrollTo({ top: 0 });
    setCursor(0);
    anchor.current = null;
  }, [filter]);

  const rowOf = useCallback(
    (index: number) => rowAt(pages, index, PAGE_SIZE) ?? rowAt(stalePages, index, PAGE_SIZE),
    [pages, stalePages],
  );

  const press = (index: number, item: VocabularyItem, event: React.MouseEvent) => {
    const notebook = useVocabulary.getState();
    setCursor(index);
    if (event.shiftKey && anchor.current !== null) {
      notebook.selectRange(anchor.current, index);
    } else if (event.ctrlKey || event.metaKey) {
      notebook.toggleSelected(item.id);
      anchor.current = index;
    } else {
      anchor.current = index;
      notebook.edit({ kind: "word", id: item.id });
    }
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    const notebook = useVocabulary.getState();
    const move = (to: number) => {
      const next = Math.max(0, Math.min(rows - 1, to));
      event.preventDefault();
      if (event.shiftKey) {
        if (anchor.current === null) anchor.current = cursor;
        notebook.selectRange(anchor.current, next);
      }
      setCursor(next);
      virtualizer.scrollToIndex(next, { align: "auto" });
    };
    const page = Math.max(1, Math.floor((scroller.current?.clientHeight ?? 600) / ROW_HEIGHT) - 1);
    const row = rowOf(cursor);
    if (event.key === "ArrowDown") move(cursor + 1);
    else if (event.key === "ArrowUp") move(cursor - 1);
    else if (event.key === "PageDown") move(cursor + page);
    else if (event.key === "PageUp") move(cursor - page);
    else if (event.key === "Home") move(0);
    else if (event.key === "End") move(rows - 1);
    else if (event.key === "Enter" && row) {
      event.preventDefault();
      notebook.edit({ kind: "word", id: row.id });
    } else if (event.key === " " && row) {
      event.preventDefault();
      notebook.toggleSelected(row.id);
      anchor.current = cursor;
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a") {
      event.preventDefault();
      void notebook.selectAll();
    } else if (event.key === "Escape" && notebook.selection.size > 0) {
      event.preventDefault();
      notebook.clearSelection();
    }
  };

  if (total === 0 && !waiting) return <EmptyList failed={failed} />;
  if (total === null && failed) return <EmptyList failed />;
  const editingId = editing?.kind === "word" ? editing.id : null;
  return (
    <div
      ref={scroller}
      className={`word-rows${waiting ? " word-rows--waiting" : ""}`}
      role="listbox"
      aria-label={t("vocab.words")}
      aria-multiselectable
      aria-busy={waiting || total === null}
      aria-activedescendant={rowOf(cursor) ? `word-row-${cursor}` : undefined}
      tabIndex={0}
      onKeyDown={onKeyDown}
    >
      <div className="word-rows__inner" style={{ height: virtualizer.getTotalSize() }}>
        {items.map((virtual) => {
          const item = rowOf(virtual.index);
          const style = { transform: `translateY(${virtual.start}px)`, height: ROW_HEIGHT };
          if (!item) {
            return <div key={virtual.key} className="word-row word-row--placeholder" style={style} aria-hidden><span /><span /></div>;
          }
          const selected = selection.has(item.id);
          return (
            <WordRow
              key={virtual.key}
              index={virtual.index}
              item={item}
              style={style}
              selected={selected}
              current={virtual.index === cursor}
              open={item.id === editingId}
              onPress={(e) => press(virtual.index, item, e)}
              onToggle={() => {
                useVocabulary.getState().toggleSelected(item.id);
                anchor.current = virtual.index;
              }}
            />
          );
        })}
      </div>
    </div>
  );
}

function WordRow({
  index, item, style, selected, current, open, onPress, onToggle,
}: {
  index: number;
  item: VocabularyItem;
  style: React.CSSProperties;
  selected: boolean;
  current: boolean;
  open: boolean;
  onPress: (event: React.MouseEvent) => void;
  onToggle: () => void;
}) {
  const meaning = [item.translation, item.definition ?? item.senses[0]?.definition].filter(Boolean).join(" · ");
  // The status tags repeat the status pill beside them.
  const ownTags = item.tags.filter((tag) => !isStatusTag(tag.id));
  const shownTags = ownTags.slice(0, 3);
  return (
    <div
      id={`word-row-${index}`}
      className={`word-row${selected ? " word-row--selected" : ""}${current ? " word-row--current" : ""}${open ? " word-row--open" : ""}`}
      style={style}
      role="option"
      aria-selected={selected}
      data-word={item.word}
      onClick={onPress}
    >
      <input
        type="checkbox"
        className="check word-row__check"
        checked={selected}
        onClick={(e) => e.stopPropagation()}
        onChange={onToggle}
        aria-label={t("vocab.select", { word: item.word })}
        tabIndex={-1}
      />
      <div className="word-row__text">
        <span className="word-row__word">
          {item.word}
          {item.partOfSpeech && <span className="word-row__pos">{partOfSpeechName(item.partOfSpeech, currentLanguage())}</span>}
        </span>
        <span className="word-row__meaning">{meaning || <span className="muted">{t("vocab.noMeaning")}</span>}</span>
      </div>
      <div className="word-row__tags">
        {shownTags.map((tag) => {
          const name = tagName(tag, currentLanguage());
          return <span key={tag.id} className="word-row__tag" title={name}><TagDot color={tag.color} /> {name}</span>;
        })}
        {ownTags.length > shownTags.length && <span className="word-row__more">+{ownTags.length - shownTags.length}</span>}
      </div>
      <span className={`status-pill status-pill--${item.status}`}>{t(`status.${item.status}`)}</span>
      <button
        className={`icon-button icon-button--star${item.isFavorite ? " icon-button--on" : ""}`}
        onClick={(e) => {
          e.stopPropagation();
          void useVocabulary.getState().setFavorite(item, !item.isFavorite);
        }}
        aria-label={item.isFavorite ? t("vocab.unfavourite", { word: item.word }) : t("vocab.favourite", { word: item.word })}
        aria-pressed={item.isFavorite}
        tabIndex={-1}
      >
        <Star size={15} fill={item.isFavorite ? "currentColor" : "none"} />
      </button>
    </div>
  );
}

function EmptyList({ failed }: { failed: boolean }) {
  const filter = useVocabulary((s) => s.filter);
  const setFilter = useVocabulary((s) => s.setFilter);
  const edit = useVocabulary((s) => s.edit);
  const narrowed = isNarrowed(filter);
  return (
    <div className="word-rows word-rows--empty">
      <div className="empty">
        {failed ? (
          <>
            <h2>{t("vocab.listFailed")}</h2>
            <button className="button" onClick={() => useVocabulary.getState().refresh()}>{t("common.tryAgain")}</button>
          </>
        ) : narrowed ? (
          <>
            <h2>{t("vocab.noMatch")}</h2>
            <p>{t("vocab.noMatchHint")}</p>
            <button className="button" onClick={() => setFilter({ ...DEFAULT_FILTER, scope: filter.scope, sort: filter.sort })}>{t("vocab.clearFilters")}</button>
          </>
        ) : (
          <>
            <h2>{filter.scope.kind === "group" ? t("vocab.groupEmpty") : t("vocab.noWordsYet")}</h2>
            <p>{t("vocab.emptyHint")}</p>
            <button className="button button--primary" onClick={() => edit({ kind: "new" })}><Plus size={15} /> {t("vocab.newWord")}</button>
          </>
        )}
      </div>
    </div>
  );
}
