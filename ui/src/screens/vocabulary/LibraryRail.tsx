// The notebook's library: every word, the words in no group, the groups filed in their folders,
// and the tags with their colours. Groups and folders are made, renamed, filed and deleted here.
import {
  BookText, ChevronDown, ChevronRight, Folder, FolderPlus, Inbox, MoreHorizontal, Pin, Plus, Tag as TagIcon,
} from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { VocabularyFolder, VocabularyGroup } from "../../ipc/types";
import { attempt } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useVocabulary } from "../../stores/vocabulary";
import { sameScope, type Scope } from "./filter";
import { Confirm } from "../../components/Confirm";
import { NameField, TagDot } from "./parts";
import { currentLanguage, numberText, t, tc } from "../../i18n";
import { tagName } from "../../i18n/names";

type Making = "group" | "folder" | null;

export function LibraryRail() {
  const groups = useVocabulary((s) => s.groups);
  const folders = useVocabulary((s) => s.folders);
  const [making, setMaking] = useState<Making>(null);
  const [closed, setClosed] = useState<Set<string>>(new Set());
  const notebook = useVocabulary.getState;
  const loose = groups.filter((g) => !g.folderId || !folders.some((f) => f.id === g.folderId));

  const toggleFolder = (id: string) =>
    setClosed((was) => {
      const next = new Set(was);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <nav className="library" aria-label={t("vocab.library")}>
      <div className="library__section">
        <ScopeItem scope={{ kind: "all" }} icon={<BookText size={16} />} label={t("vocab.all")} />
        <ScopeItem scope={{ kind: "ungrouped" }} icon={<Inbox size={16} />} label={t("vocab.ungrouped")} />
      </div>

      <div className="library__section">
        <div className="library__heading">
          <h2>{t("vocab.groups")}</h2>
          <button className="icon-button icon-button--small" onClick={() => setMaking("folder")} title={t("vocab.newFolder")} aria-label={t("vocab.newFolder")}>
            <FolderPlus size={15} />
          </button>
          <button className="icon-button icon-button--small" onClick={() => setMaking("group")} title={t("vocab.newGroup")} aria-label={t("vocab.newGroup")}>
            <Plus size={16} />
          </button>
        </div>
        {making && (
          <NameField
            key={making}
            label={making === "group" ? t("vocab.newGroupName") : t("vocab.newFolderName")}
            placeholder={making === "group" ? t("vocab.groupName") : t("vocab.folderName")}
            commit={async (name) => {
              if (making === "group") notebook().setScope({ kind: "group", id: (await notebook().createGroup(name)).id });
              else await notebook().createFolder(name);
            }}
            onDone={() => setMaking((now) => (now === making ? null : now))}
          />
        )}
        {folders.map((folder) => (
          <FolderItem
            key={folder.id}
            folder={folder}
            open={!closed.has(folder.id)}
            onToggle={() => toggleFolder(folder.id)}
            groups={groups.filter((g) => g.folderId === folder.id)}
          />
        ))}
        {loose.map((group) => <GroupItem key={group.id} group={group} />)}
        {groups.length === 0 && folders.length === 0 && !making && (
          <p className="library__hint">{t("vocab.libraryHint")}</p>
        )}
        <RememberGroup />
      </div>

      <TagList />
    </nav>
  );
}

function ScopeItem({ scope, icon, label, count, extra }: { scope: Scope; icon: React.ReactNode; label: string; count?: number; extra?: React.ReactNode }) {
  const current = useVocabulary((s) => sameScope(s.filter.scope, scope));
  return (
    <button
      className={`library__item${current ? " library__item--active" : ""}`}
      onClick={() => useVocabulary.getState().setScope(scope)}
      aria-current={current ? "true" : undefined}
    >
      {icon}
      <span className="library__name">{label}</span>
      {extra}
      {count !== undefined && <span className="library__count">{numberText(count)}</span>}
    </button>
  );
}

function FolderItem({ folder, open, onToggle, groups }: { folder: VocabularyFolder; open: boolean; onToggle: () => void; groups: VocabularyGroup[] }) {
  const [mode, setMode] = useState<"menu" | "rename" | "delete" | null>(null);
  const notebook = useVocabulary.getState;
  if (mode === "rename") {
    return <NameField initial={folder.name} label={t("vocab.folderName")} placeholder={t("vocab.folderName")} commit={(name) => notebook().renameFolder(folder.id, name)} onDone={() => setMode(null)} />;
  }
  return (
    <div className="library__folder">
      <div className="library__row">
        <button className="library__item library__item--folder" onClick={onToggle} aria-expanded={open}>
          {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          <Folder size={15} />
          <span className="library__name">{folder.name}</span>
          <span className="library__count" title={tc("vocab.folderGroups", folder.groupCount)}>{numberText(folder.wordCount)}</span>
        </button>
        <ItemMenu
          label={t("vocab.folderLabel", { name: folder.name })}
          open={mode === "menu"}
          onOpen={(o) => setMode(o ? "menu" : null)}
          items={[
            { label: t("vocab.rename"), run: () => setMode("rename") },
            { label: t("vocab.deleteFolder"), danger: true, run: () => setMode("delete") },
          ]}
        />
      </div>
      {mode === "delete" && (
        <Confirm
          className="library__confirm"
          message={t("vocab.deleteFolderConfirm", { name: folder.name })}
          confirmLabel={t("vocab.deleteFolder")}
          onCancel={() => setMode(null)}
          onConfirm={() => void attempt(() => notebook().deleteFolder(folder.id)).then(() => setMode(null))}
        />
      )}
      {open && (
        <div className="library__nested">
          {groups.map((group) => <GroupItem key={group.id} group={group} />)}
          {groups.length === 0 && <p className="library__hint">{t("vocab.emptyFolder")}</p>}
        </div>
      )}
    </div>
  );
}

function GroupItem({ group }: { group: VocabularyGroup }) {
  const [mode, setMode] = useState<"menu" | "rename" | "delete" | "file" | null>(null);
  const folders = useVocabulary((s) => s.folders);
  const settings = useSettings((s) => s.settings);
  const notebook = useVocabulary.getState;
  const remembered = settings?.rememberVocabularyGroup && settings.activeVocabularyGroupId === group.id;
  if (mode === "rename") {
    return <NameField initial={group.name} label={t("vocab.groupName")} placeholder={t("vocab.groupName")} commit={(name) => notebook().renameGroup(group.id, name)} onDone={() => setMode(null)} />;
  }
  const file = (folderId: string | null) => {
    setMode(null);
    void attempt(() => notebook().fileGroup(group.id, folderId));
  };
  return (
    <div className="library__group">
      <div className="library__row">
        <ScopeItem
          scope={{ kind: "group", id: group.id }}
          icon={<span className="library__bullet" aria-hidden />}
          label={group.name}
          count={group.stats.wordCount}
          extra={
            <>
              {remembered && <Pin size={12} className="library__pin" aria-label={t("vocab.rememberedHere")} />}
            </>
          }
        />
        <ItemMenu
          label={t("vocab.groupLabel", { name: group.name })}
          open={mode === "menu" || mode === "file"}
          onOpen={(o) => setMode(o ? "menu" : null)}
          items={
            mode === "file"
              ? [
                  ...folders.filter((f) => f.id !== group.folderId).map((f) => ({ label: f.name, icon: <Folder size={14} />, run: () => file(f.id) })),
                  ...(group.folderId ? [{ label: t("vocab.outOfFolder"), run: () => file(null) }] : []),
                ]
              : [
                  { label: t("vocab.rename"), run: () => setMode("rename") },
                  ...(folders.length > 0 ? [{ label: t("vocab.moveToFolder"), keepOpen: true, run: () => setMode("file") }] : []),
                  { label: t("vocab.deleteGroup"), danger: true, run: () => setMode("delete") },
                ]
          }
        />
      </div>
      {mode === "delete" && (
        <Confirm
          className="library__confirm"
          message={t("vocab.deleteGroupConfirm", { name: group.name, count: numberText(group.stats.wordCount) })}
          confirmLabel={t("vocab.deleteGroup")}
          onCancel={() => setMode(null)}
          onConfirm={() => void attempt(() => notebook().deleteGroup(group.id)).then(() => setMode(null))}
        />
      )}
    </div>
  );
}

interface MenuItem {
  label: string;
  run: () => void;
  danger?: boolean;
  icon?: React.ReactNode;
  keepOpen?: boolean;
}

function ItemMenu({ label, open, onOpen, items }: { label: string; open: boolean; onOpen: (open: boolean) => void; items: MenuItem[] }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => box.current && !box.current.contains(event.target as Node) && onOpen(false);
    window.addEventListener("mousedown", onPress);
    box.current?.querySelector<HTMLElement>(".popover__item")?.focus();
    return () => window.removeEventListener("mousedown", onPress);
  }, [open, onOpen, items.length]);
  return (
    <div className="menu library__menu" ref={box}>
      <button className="icon-button icon-button--small" onClick={() => onOpen(!open)} aria-label={t("vocab.actions", { label })} aria-expanded={open} aria-haspopup="menu">
        <MoreHorizontal size={15} />
      </button>
      {open && (
        <div
          className="popover library__popover"
          role="menu"
          onKeyDown={(e) => {
            const buttons = [...(box.current?.querySelectorAll<HTMLElement>(".popover__item") ?? [])];
            const at = buttons.indexOf(document.activeElement as HTMLElement);
            if (e.key === "Escape") onOpen(false);
            else if (e.key === "ArrowDown") buttons[(at + 1) % buttons.length]?.focus();
            else if (e.key === "ArrowUp") buttons[(at - 1 + buttons.length) % buttons.length]?.focus();
            else return;
            e.preventDefault();
            e.stopPropagation();
          }}
        >
          {items.map((item) => (
            <button
              key={item.label}
              role="menuitem"
              className={`popover__item${item.danger ? " popover__item--danger" : ""}`}
              onClick={() => {
                if (!item.keepOpen) onOpen(false);
                item.run();
              }}
            >
              {item.icon} {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

/** The setting that files new words into the open group, where its effect is seen. */
function RememberGroup() {
  const settings = useSettings((s) => s.settings);
  const scope = useVocabulary((s) => s.filter.scope);
  if (!settings) return null;
  const toggle = (on: boolean) =>
    void useSettings.getState().update(
      on ? { rememberVocabularyGroup: true, activeVocabularyGroupId: scope.kind === "group" ? scope.id : "" } : { rememberVocabularyGroup: false },
    );
  return (
    <label className="library__remember" title={t("vocab.rememberTitle")}>
      <input type="checkbox" className="check" checked={settings.rememberVocabularyGroup} onChange={(e) => toggle(e.target.checked)} />
      <span>{t("vocab.remember")}</span>
    </label>
  );
}

function TagList() {
  const tags = useVocabulary((s) => s.tags);
  const tagIds = useVocabulary((s) => s.filter.tagIds);
  const setFilter = useVocabulary((s) => s.setFilter);
  if (tags.length === 0) return null;
  return (
    <div className="library__section">
      <div className="library__heading">
        <h2>{t("vocab.tags")}</h2>
        <TagIcon size={13} className="library__heading-icon" aria-hidden />
      </div>
      <div className="library__tags">
        {tags.map((tag) => {
          const on = tagIds.includes(tag.id);
          return (
            <button
              key={tag.id}
              className={`tag-chip${on ? " tag-chip--on" : ""}`}
              style={{ "--tag": tag.color } as React.CSSProperties}
              onClick={() => setFilter({ tagIds: on ? tagIds.filter((id) => id !== tag.id) : [...tagIds, tag.id] })}
              aria-pressed={on}
              title={`${tag.isSystem ? t("vocab.builtInTag") : t("vocab.tag")} · ${tc("common.words", tag.usageCount)}`}
            >
              <TagDot color={tag.color} />
              {tagName(tag, currentLanguage())}
              <span className="tag-chip__count">{numberText(tag.usageCount)}</span>
            </button>
          );
        })}
      </div>
      <p className="library__hint">{t("vocab.tagsHint")}</p>
    </div>
  );
}
