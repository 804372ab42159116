// Small pieces the notebook's parts share: a name field that shows the native side's refusal
// beside it, a group picker and a chip of a tag in its colour.
import { Check, Folder, X } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { VocabularyFolder, VocabularyGroup } from "../../ipc/types";
import { numberText, t } from "../../i18n";
import { describeFailure } from "../../i18n/failures";
import { keepInside } from "../../lib/keepInside";

/** A name typed in place (new or renamed group or folder). Enter stores it through `commit`,
 *  whose refusal ("That folder name is too long.", a name in use) is shown under the field. */
export function NameField({
  initial = "", label, placeholder, commit, onDone,
}: { initial?: string; label: string; placeholder: string; commit: (name: string) => Promise<unknown>; onDone: () => void }) {
  const [name, setName] = useState(initial);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (name === initial && initial !== "") return onDone();
    setBusy(true);
    try {
      await commit(name);
      onDone();
    } catch (reason) {
      setError(describeFailure(reason));
    } finally {
      setBusy(false);
    }
  };
  return (
    <form
      className="name-field"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <div className="name-field__row">
        <input
          className={`input input--small${error ? " input--invalid" : ""}`}
          value={name}
          autoFocus
          onFocus={(e) => e.target.select()}
          onChange={(e) => {
            setName(e.target.value);
            setError(null);
          }}
          onKeyDown={(e) => {
            if (e.key === "Escape") {
              e.stopPropagation();
              onDone();
            }
          }}
          placeholder={placeholder}
          aria-label={label}
          aria-invalid={error ? true : undefined}
          disabled={busy}
        />
        <button type="submit" className="icon-button icon-button--small" aria-label={t("vocab.saveName")} disabled={busy}><Check size={15} /></button>
        <button type="button" className="icon-button icon-button--small" aria-label={t("common.cancel")} onClick={onDone}><X size={15} /></button>
      </div>
      {error && <p className="field-error" role="alert">{error}</p>}
    </form>
  );
}

/** Picks one group, grouped under their folders; type to narrow, Enter takes the first. It opens
 *  under the element it is placed in (the menu of the button that opened it), inside the window. */
export function GroupPicker({
  groups, folders, exclude, onPick, onClose, label,
}: {
  groups: VocabularyGroup[];
  folders: VocabularyFolder[];
  exclude?: string;
  onPick: (group: VocabularyGroup) => void;
  onClose: () => void;
  label: string;
}) {
  const [query, setQuery] = useState("");
  const box = useRef<HTMLDivElement>(null);
  const shown = useMemo(
    () => groups.filter((g) => g.id !== exclude && g.name.toLowerCase().includes(query.trim().toLowerCase())),
    [groups, exclude, query],
  );
  useEffect(() => {
    const onPress = (event: MouseEvent) => box.current && !box.current.contains(event.target as Node) && onClose();
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [onClose]);
  // Placed once its size is known, and again when narrowing the list changes it.
  useLayoutEffect(() => {
    const element = box.current;
    const menu = element?.parentElement;
    if (!element || !menu) return;
    const under = menu.getBoundingClientRect();
    const { left, top } = keepInside({ x: under.left, y: under.bottom + 4 }, element.getBoundingClientRect(), { width: window.innerWidth, height: window.innerHeight });
    element.style.left = `${left}px`;
    element.style.top = `${top}px`;
  }, [shown.length]);
  const folderName = (id: string | null) => folders.find((f) => f.id === id)?.name;
  return (
    <div className="popover group-picker" ref={box} role="dialog" aria-label={label}>
      <input
        className="input input--small"
        autoFocus
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        placeholder={t("vocab.findGroup")}
        aria-label={t("vocab.findGroup")}
        onKeyDown={(e) => {
          if (e.key === "Escape") {
            e.stopPropagation();
            onClose();
          } else if (e.key === "Enter" && shown[0]) {
            e.preventDefault();
            onPick(shown[0]);
          }
        }}
      />
      <div className="group-picker__list">
        {shown.length === 0 && <p className="group-picker__empty">{groups.length === 0 ? t("vocab.noGroups") : t("vocab.noSuchGroup")}</p>}
        {shown.map((group) => (
          <button key={group.id} type="button" className="popover__item" onClick={() => onPick(group)}>
            <span className="group-picker__name">{group.name}</span>
            {group.folderId && (
              <span className="group-picker__folder"><Folder size={12} /> {folderName(group.folderId)}</span>
            )}
            <span className="group-picker__count">{numberText(group.stats.wordCount)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

export function TagDot({ color }: { color: string }) {
  return <span className="tag-dot" style={{ background: color }} aria-hidden />;
}
