import { Archive, BookOpen, BookText, LayoutDashboard, Mic, NotebookPen, Settings } from "lucide-react";
import type { ComponentType } from "react";
import { useTexts } from "../lib/texts";
import { BACKUP_TEXTS } from "../screens/backup/texts";
import { STUDIO_TEXTS } from "../screens/studio/texts";
import { useNav, type Screen } from "../stores/nav";

const ITEMS: { screen: Screen; label: string; Icon: ComponentType<{ size?: number }> }[] = [
  { screen: "dashboard", label: "Today", Icon: LayoutDashboard },
  { screen: "notes", label: "Notes", Icon: NotebookPen },
  { screen: "reading", label: "Reading", Icon: BookOpen },
  { screen: "vocabulary", label: "Vocabulary", Icon: BookText },
];

export function Sidebar() {
  const screen = useNav((s) => s.screen);
  const go = useNav((s) => s.go);
  const speakingLabel = useTexts(STUDIO_TEXTS)("navSpeaking");
  const backupLabel = useTexts(BACKUP_TEXTS)("navBackup");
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
    </button>
  );
  return (
    <nav className="sidebar" aria-label="Main">
      <div className="sidebar__group">
        {ITEMS.map(({ screen: s, label, Icon }) => item(s, label, Icon))}
        {item("studio", speakingLabel, Mic)}
      </div>
      <div className="sidebar__group">
        {item("backup", backupLabel, Archive)}
        {item("settings", "Settings", Settings)}
      </div>
    </nav>
  );
}
