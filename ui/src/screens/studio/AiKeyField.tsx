import { KeyRound } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useT } from "../../i18n";
import { notify } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { maskKey } from "./aiKey";

/** The AI key: shown masked, replaced by typing a new one, never read back into a field. Each new
 *  `askedFor` value opens the field for typing and puts the focus in it. */
export function AiKeyField({ askedFor = 0 }: { askedFor?: number }) {
  const { t } = useT();
  const stored = useSettings((s) => s.settings?.geminiApiKey ?? null);
  const update = useSettings((s) => s.update);
  const [draft, setDraft] = useState<string | null>(null);
  const masked = maskKey(stored);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (askedFor === 0) return;
    setDraft((typed) => typed ?? "");
    input.current?.focus();
  }, [askedFor]);

  const save = async () => {
    if (!draft?.trim()) return setDraft(null);
    await update({ geminiApiKey: draft.trim() });
    setDraft(null);
    if (useSettings.getState().settings?.geminiApiKey) notify(t("studio.keySaved"));
  };
  const remove = async () => {
    await update({ geminiApiKey: "" });
    notify(t("studio.keyRemoved"));
  };

  if (draft !== null) {
    return (
      <span className="ai-key">
        <input ref={input} className="input ai-key__input" type="password" autoComplete="off" spellCheck={false} autoFocus
          aria-label={t("studio.key")} placeholder={t("studio.keyPlaceholder")} value={draft}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void save();
            if (e.key === "Escape") {
              e.stopPropagation();
              setDraft(null);
            }
          }} />
        <button className="button button--small button--primary" onClick={() => void save()}>{t("editor.save")}</button>
        <button className="button button--small button--ghost" onClick={() => setDraft(null)}>{t("common.cancel")}</button>
      </span>
    );
  }
  return (
    <span className="ai-key">
      <span className={`ai-key__value${masked ? "" : " muted"}`} data-key-state={masked ? "set" : "none"}>
        <KeyRound size={13} /> {masked ?? t("studio.keyNone")}
      </span>
      <button className="button button--small" onClick={() => setDraft("")}>{masked ? t("studio.keyReplace") : t("studio.keyAdd")}</button>
      {masked && <button className="button button--small button--ghost" onClick={() => void remove()}>{t("studio.keyRemove")}</button>}
    </span>
  );
}
