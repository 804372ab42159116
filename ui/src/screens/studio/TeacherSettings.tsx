import { X } from "lucide-react";
import type { SettingsPatch } from "../../ipc/types";
import { useTexts } from "../../lib/texts";
import { useSettings } from "../../stores/settings";
import { NumberField, Row, TextField } from "../settings/controls";
import { AiKeyField } from "./AiKeyField";
import { STUDIO_TEXTS } from "./texts";

/** The learner profile the teacher personalises lessons with, and the AI key. */
export function TeacherSettings({ onClose }: { onClose: () => void }) {
  const t = useTexts(STUDIO_TEXTS);
  const settings = useSettings((s) => s.settings);
  const update = useSettings((s) => s.update);
  if (!settings) return null;
  const set = <K extends keyof SettingsPatch>(key: K) => (value: SettingsPatch[K]) => void update({ [key]: value } as SettingsPatch);
  return (
    <aside className="teacher-settings" aria-label={t("profile")} onKeyDown={(e) => e.key === "Escape" && onClose()}>
      <header className="teacher-settings__head">
        <h2>{t("profileTitle")}</h2>
        <button className="icon-button" onClick={onClose} aria-label={t("close")}><X size={16} /></button>
      </header>
      <p className="muted">{t("profileHint")}</p>
      <Row label={t("name")}><TextField label={t("name")} value={settings.learnerName ?? ""} onCommit={set("learnerName")} /></Row>
      <Row label={t("age")}><NumberField label={t("age")} value={settings.learnerAge} min={5} max={120} onCommit={set("learnerAge")} /></Row>
      <Row label={t("interests")}><TextField label={t("interests")} value={settings.learnerInterests ?? ""} placeholder={t("interestsPlaceholder")} onCommit={set("learnerInterests")} /></Row>
      <Row label={t("goal")}><TextField label={t("goal")} value={settings.learnerGoal ?? ""} placeholder={t("goalPlaceholder")} onCommit={set("learnerGoal")} /></Row>
      <Row label={t("key")}><AiKeyField /></Row>
    </aside>
  );
}
