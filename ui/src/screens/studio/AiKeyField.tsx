import { KeyRound } from "lucide-react";
import { useState } from "react";
import { useTexts } from "../../lib/texts";
import { notify } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { maskKey } from "./aiKey";
import { STUDIO_TEXTS } from "./texts";

/** The AI key: shown masked, replaced by typing a new one, never read back into a field. */
export function AiKeyField() {
  const t = useTexts(STUDIO_TEXTS);
  const stored = useSettings((s) => s.settings?.geminiApiKey ?? null);
  const update = useSettings((s) => s.update);
  const [draft, setDraft] = useState<string | null>(null);
  const masked = maskKey(stored);

  const save = async () => {
    if (!draft?.trim()) return setDraft(null);
    await update({ geminiApiKey: draft.trim() });
    setDraft(null);
    if (useSettings.getState().settings?.geminiApiKey) notify(t("keySaved"));
  };
  const remove = async () => {
    await update({ geminiApiKey: "" });
    notify(t("keyRemoved"));
  };

  if (draft !== null) {
    return (
      <span className="ai-key">
        <input className="input ai-key__input" type="password" autoComplete="off" spellCheck={false} autoFocus
          aria-label={t("key")} placeholder={t("keyPlaceholder")} value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void save();
            if (e.key === "Escape") {
              e.stopPropagation();
              setDraft(null);
            }
          }} />
        <button className="button button--small button--primary" onClick={() => void save()}>{t("save")}</button>
        <button className="button button--small button--ghost" onClick={() => setDraft(null)}>{t("cancel")}</button>
      </span>
    );
  }
  return (
    <span className="ai-key">
      <span className={`ai-key__value${masked ? "" : " muted"}`} data-key-state={masked ? "set" : "none"}>
        <KeyRound size={13} /> {masked ?? t("keyNone")}
      </span>
      <button className="button button--small" onClick={() => setDraft("")}>{masked ? t("keyReplace") : t("keyAdd")}</button>
      {masked && <button className="button button--small button--ghost" onClick={() => void remove()}>{t("keyRemove")}</button>}
    </span>
  );
}
