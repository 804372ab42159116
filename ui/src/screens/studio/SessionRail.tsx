import { Check, MoreHorizontal, Pencil, Plus, Trash2, X } from "lucide-react";
import { useState } from "react";
import { Confirm } from "../../components/Confirm";
import type { SpeakingSession } from "../../ipc/types";
import { useT } from "../../i18n";
import { useStudio } from "../../stores/studio";
import { sessionName } from "./modes";

function SessionItem({ session, active }: { session: SpeakingSession; active: boolean }) {
  const { t, date } = useT();
  const { open, rename, remove } = useStudio.getState();
  const [menu, setMenu] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const name = sessionName(session, t);

  if (editing !== null) {
    const commit = () => {
      void rename(session.id, editing);
      setEditing(null);
    };
    return (
      <li className="session-item session-item--editing">
        <input className="input" aria-label={t("studio.renameLabel")} value={editing} autoFocus
          onChange={(e) => setEditing(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") commit();
            if (e.key === "Escape") setEditing(null);
          }} />
        <button className="icon-button" onClick={commit} aria-label={t("editor.save")}><Check size={15} /></button>
        <button className="icon-button" onClick={() => setEditing(null)} aria-label={t("common.cancel")}><X size={15} /></button>
      </li>
    );
  }
  return (
    <li className={`session-item${active ? " session-item--active" : ""}`}>
      <button className="session-item__open" onClick={() => void open(session.id)}>
        <span className="session-item__name">{name}</span>
        <span className="session-item__meta">
          {date(session.startedAt, "dayMonthTime")}
          {session.endedAt !== null && <span className="session-item__badge">{session.cefrLevel ?? t("studio.ended")}</span>}
        </span>
      </button>
      <div className="menu">
        <button className="icon-button session-item__more" aria-label={`${t("vocab.rename")} / ${t("vocab.delete")}`} aria-expanded={menu}
          onClick={() => setMenu(!menu)} onBlur={() => setTimeout(() => setMenu(false), 150)}>
          <MoreHorizontal size={16} />
        </button>
        {menu && (
          <div className="popover menu__list" role="menu">
            <button className="popover__item" role="menuitem" onClick={() => { setMenu(false); setEditing(session.title ?? name); }}>
              <Pencil size={14} /> {t("vocab.rename")}
            </button>
            <button className="popover__item popover__item--danger" role="menuitem" onClick={() => { setMenu(false); setConfirming(true); }}>
              <Trash2 size={14} /> {t("vocab.delete")}
            </button>
          </div>
        )}
      </div>
      {confirming && (
        <Confirm className="session-item__confirm" message={t("studio.deleteConfirm")} confirmLabel={t("studio.deleteYes")}
          onCancel={() => setConfirming(false)} onConfirm={() => { setConfirming(false); void remove(session.id); }} />
      )}
    </li>
  );
}

export function SessionRail() {
  const { t } = useT();
  const sessions = useStudio((s) => s.sessions);
  const currentId = useStudio((s) => s.current?.id);
  const close = useStudio((s) => s.close);
  return (
    <aside className="studio__rail">
      <div className="studio__rail-head">
        <h2>{t("studio.sessions")}</h2>
        <button className="button button--small" onClick={close}><Plus size={14} /> {t("studio.newSession")}</button>
      </div>
      {sessions.length === 0 ? (
        <p className="studio__rail-empty">{t("studio.noSessions")}</p>
      ) : (
        <ul className="studio__sessions">
          {sessions.map((session) => (
            <SessionItem key={session.id} session={session} active={session.id === currentId} />
          ))}
        </ul>
      )}
    </aside>
  );
}
