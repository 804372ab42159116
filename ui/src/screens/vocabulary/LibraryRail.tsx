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
import { Confirm, NameField, TagDot } from "./parts";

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
    <nav className="library" aria-label="Vocabulary library">
      <div className="library__section">
        <ScopeItem scope={{ kind: "all" }} icon={<BookText size={16} />} label="All words" />
        <ScopeItem scope={{ kind: "ungrouped" }} icon={<Inbox size={16} />} label="Not in a group" />
      </div>

      <div className="library__section">
        <div className="library__heading">
          <h2>Groups</h2>
          <button className="icon-button icon-button--small" onClick={() => setMaking("folder")} title="New folder" aria-label="New folder">
            <FolderPlus size={15} />
          </button>
          <button className="icon-button icon-button--small" onClick={() => setMaking("group")} title="New group" aria-label="New group">
            <Plus size={16} />
          </button>
        </div>
        {making && (
          <NameField
            key={making}
            label={making === "group" ? "New group name" : "New folder name"}
            placeholder={making === "group" ? "Group name" : "Folder name"}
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
          <p className="library__hint">Groups gather words to review together; folders hold groups.</p>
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
      {count !== undefined && <span className="library__count">{count.toLocaleString("en")}</span>}
    </button>
  );
}

function FolderItem({ folder, open, onToggle, groups }: { folder: VocabularyFolder; open: boolean; onToggle: () => void; groups: VocabularyGroup[] }) {
  const [mode, setMode] = useState<"menu" | "rename" | "delete" | null>(null);
  const notebook = useVocabulary.getState;
  if (mode === "rename") {
    return <NameField initial={folder.name} label="Folder name" placeholder="Folder name" commit={(name) => notebook().renameFolder(folder.id, name)} onDone={() => setMode(null)} />;
  }
  return (
    <div className="library__folder">
      <div className="library__row">
        <button className="library__item library__item--folder" onClick={onToggle} aria-expanded={open}>
          {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
          <Folder size={15} />
          <span className="library__name">{folder.name}</span>
          <span className="library__count" title={`${folder.groupCount} groups`}>{folder.wordCount.toLocaleString("en")}</span>
        </button>
        <ItemMenu
          label={`Folder ${folder.name}`}
          open={mode === "menu"}
          onOpen={(o) => setMode(o ? "menu" : null)}
          items={[
            { label: "Rename", run: () => setMode("rename") },
            { label: "Delete folder", danger: true, run: () => setMode("delete") },
          ]}
        />
      </div>
      {mode === "delete" && (
        <Confirm
          className="library__confirm"
          message={`Delete the folder “${folder.name}”? Its groups and their words stay.`}
          confirmLabel="Delete folder"
          onCancel={() => setMode(null)}
          onConfirm={() => void attempt(() => notebook().deleteFolder(folder.id)).then(() => setMode(null))}
        />
      )}
      {open && (
        <div className="library__nested">
          {groups.map((group) => <GroupItem key={group.id} group={group} />)}
          {groups.length === 0 && <p className="library__hint">Empty: file a group here from its menu.</p>}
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
    return <NameField initial={group.name} label="Group name" placeholder="Group name" commit={(name) => notebook().renameGroup(group.id, name)} onDone={() => setMode(null)} />;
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
              {remembered && <Pin size={12} className="library__pin" aria-label="New words are saved here" />}
            </>
          }
        />
        <ItemMenu
          label={`Group ${group.name}`}
          open={mode === "menu" || mode === "file"}
          onOpen={(o) => setMode(o ? "menu" : null)}
          items={
            mode === "file"
              ? [
                  ...folders.filter((f) => f.id !== group.folderId).map((f) => ({ label: f.name, icon: <Folder size={14} />, run: () => file(f.id) })),
                  ...(group.folderId ? [{ label: "Out of its folder", run: () => file(null) }] : []),
                ]
              : [
                  { label: "Rename", run: () => setMode("rename") },
                  ...(folders.length > 0 ? [{ label: "Move to folder…", keepOpen: true, run: () => setMode("file") }] : []),
                  { label: "Delete group", danger: true, run: () => setMode("delete") },
                ]
          }
        />
      </div>
      {mode === "delete" && (
        <Confirm
          className="library__confirm"
          message={`Delete the group “${group.name}”? Its ${group.stats.wordCount.toLocaleString("en")} words stay in the notebook.`}
          confirmLabel="Delete group"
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
      <button className="icon-button icon-button--small" onClick={() => onOpen(!open)} aria-label={`${label}: actions`} aria-expanded={open} aria-haspopup="menu">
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
    <label className="library__remember" title="When on, the notebook reopens this group and words saved while reading land in it">
      <input type="checkbox" className="check" checked={settings.rememberVocabularyGroup} onChange={(e) => toggle(e.target.checked)} />
      <span>Remember the open group and save new words into it</span>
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
        <h2>Tags</h2>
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
              title={`${tag.isSystem ? "Built-in tag" : "Tag"} · ${tag.usageCount.toLocaleString("en")} word${tag.usageCount === 1 ? "" : "s"}`}
            >
              <TagDot color={tag.color} />
              {tag.name}
              <span className="tag-chip__count">{tag.usageCount.toLocaleString("en")}</span>
            </button>
          );
        })}
      </div>
      <p className="library__hint">Tags are added on a word; pick several to see words that carry them all.</p>
    </div>
  );
}
