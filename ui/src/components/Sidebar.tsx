import { Archive, BookOpen, BookText, GraduationCap, Languages, LayoutDashboard, Mic, NotebookPen, Settings } from "lucide-react";
import { useEffect, type ComponentType } from "react";
import { useT, type MessageKey } from "../i18n";
import { useLocalDay } from "../lib/useLocalDay";
import { useDictionary } from "../stores/dictionary";
import { useDue } from "../stores/due";
import { useNav, type Screen } from "../stores/nav";

const ITEMS: { screen: Screen; label: MessageKey; Icon: ComponentType<{ size?: number }> }[] = [
  { screen: "dashboard", label: "nav.dashboard", Icon: LayoutDashboard },
  { screen: "notes", label: "nav.notes", Icon: NotebookPen },
  { screen: "reading", label: "nav.reading", Icon: BookOpen },
  { screen: "vocabulary", label: "nav.vocabulary", Icon: BookText },
  { screen: "review", label: "nav.review", Icon: GraduationCap },
];

export function Sidebar() {
  const { t, tc, n } = useT();
  const screen = useNav((s) => s.screen);
  const go = useNav((s) => s.go);
  const due = useDue((s) => s.count);
  const refreshDue = useDue((s) => s.refresh);
  const dictionaryOpen = useDictionary((s) => s.open);
  const showDictionary = useDictionary((s) => s.show);
  // Words fall due at a time of day: the count is asked again when the day turns, on any screen.
  const today = useLocalDay();

  useEffect(() => {
    void refreshDue();
  }, [refreshDue, screen, today]);

  const item = (target: Screen, label: string, Icon: ComponentType<{ size?: number }>) => (
    <button
      key={target}
      className={`sidebar__item${screen === target ? " sidebar__item--active" : ""}`}
      onClick={() => go(target)}
      aria-current={screen === target ? "page" : undefined}
      title={label}
    >
      <Icon size={18} />
      <span className="sidebar__label">{label}</span>
      {target === "review" && due > 0 && <span className="sidebar__badge" title={tc("review.due", due)} aria-label={tc("review.due", due)}>{n(due)}</span>}
    </button>
  );
  return (
    <nav className="sidebar" aria-label={t("nav.main")}>
      <div className="sidebar__group">
        {ITEMS.map(({ screen: s, label, Icon }) => item(s, t(label), Icon))}
        {item("studio", t("nav.speaking"), Mic)}
        <button
          className={`sidebar__item${dictionaryOpen ? " sidebar__item--open" : ""}`}
          onClick={() => showDictionary()}
          aria-pressed={dictionaryOpen}
          title={t("nav.dictionary")}
        >
          <Languages size={18} />
          <span className="sidebar__label">{t("nav.dictionary")}</span>
        </button>
      </div>
      <div className="sidebar__group">
        {item("backup", t("nav.backup"), Archive)}
        {item("settings", t("nav.settings"), Settings)}
      </div>
    </nav>
  );
}
