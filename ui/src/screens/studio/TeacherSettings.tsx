import { X } from "lucide-react";
import type { SettingsPatch } from "../../ipc/types";
import { useT } from "../../i18n";
import { useSettings } from "../../stores/settings";
import { NumberField, Row, TextField } from "../settings/controls";
import { AiKeyField } from "./AiKeyField";

/** The learner profile the teacher personalises lessons with, and the AI key. */
export function TeacherSettings({ onClose }: { onClose: () => void }) {
  const { t } = useT();
  const settings = useSettings((s) => s.settings);
  const update = useSettings((s) => s.update);
  if (!settings) return null;
  const set = <K extends keyof SettingsPatch>(key: K) => (value: SettingsPatch[K]) => void update({ [key]: value } as SettingsPatch);
  return (
    <aside className="teacher-settings" aria-label={t("studio.profile")} onKeyDown={(e) => e.key === "Escape" && onClose()}>
      <header className="teacher-settings__head">
        <h2>{t("settings.about")}</h2>
        <button className="icon-button" onClick={onClose} aria-label={t("common.close")}><X size={16} /></button>
      </header>
      <p className="muted">{t("studio.profileHint")}</p>
      <Row label={t("settings.name")}><TextField label={t("settings.name")} value={settings.learnerName ?? ""} onCommit={set("learnerName")} /></Row>
      <Row label={t("settings.age")}><NumberField label={t("settings.age")} value={settings.learnerAge} min={5} max={120} onCommit={set("learnerAge")} /></Row>
      <Row label={t("settings.interests")}><TextField label={t("settings.interests")} value={settings.learnerInterests ?? ""} placeholder={t("studio.interestsPlaceholder")} onCommit={set("learnerInterests")} /></Row>
      <Row label={t("studio.goal")}><TextField label={t("studio.goal")} value={settings.learnerGoal ?? ""} placeholder={t("settings.goal.placeholder")} onCommit={set("learnerGoal")} /></Row>
      <Row label={t("studio.key")}><AiKeyField /></Row>
    </aside>
  );
}
