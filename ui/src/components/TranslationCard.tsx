import { History, RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { translation } from "../ipc/commands";
import { failureOf, type IpcError } from "../ipc/failure";
import type { TranslationResult } from "../ipc/types";
import { useT, type MessageKey } from "../i18n";
import { failureText } from "../i18n/failures";
import { useSettings } from "../stores/settings";

export const TARGET_LANGUAGES = ["uz", "ru", "tr", "kk", "ar", "es", "fr", "de"] as const;
const PROVIDERS: Record<TranslationResult["provider"], string> = { googleWeb: "Google", myMemory: "MyMemory" };

/** The translation of a selection into a language the learner picks (the settings' one first). */
export function TranslationCard({ text }: { text: string }) {
  const { t, language } = useT();
  const preferred = useSettings((s) => s.settings?.translationTargetLang ?? "uz");
  const [target, setTarget] = useState(preferred);
  const [result, setResult] = useState<TranslationResult | null>(null);
  const [failure, setFailure] = useState<IpcError | null>(null);
  const [working, setWorking] = useState(false);
  const [force, setForce] = useState(0);

  useEffect(() => {
    let live = true;
    setWorking(true);
    setFailure(null);
    translation.translate(text, target, force > 0).then(
      (answer) => live && (setResult(answer), setWorking(false)),
      (reason) => live && (setFailure(failureOf(reason)), setResult(null), setWorking(false)),
    );
    return () => {
      live = false;
    };
  }, [text, target, force]);

  return (
    <div className="translation" aria-label={t("translate.title")} aria-busy={working}>
      <div className="translation__head">
        <span className="translation__label">{t("translate.title")}</span>
        <select className="select select--small" value={target} onChange={(e) => setTarget(e.target.value)} aria-label={t("translate.into")}>
          {TARGET_LANGUAGES.map((code) => (
            <option key={code} value={code}>{t(`language.${code}` as MessageKey)}</option>
          ))}
        </select>
      </div>
      {working && !result && <p className="muted">{t("translate.working")}</p>}
      {failure && (
        <p className="translation__failure" role="alert">
          {failureText(failure, language)}{" "}
          {failure.transient && <button type="button" className="link-button" onClick={() => setForce((n) => n + 1)}>{t("common.tryAgain")}</button>}
        </p>
      )}
      {result && (
        <>
          <p className="translation__text" lang={result.targetLang}>{result.translatedText}</p>
          <p className="translation__meta">
            {result.stale ? (
              <span className="badge badge--warn"><History size={12} /> {t("translate.stale")}</span>
            ) : result.fromCache ? (
              <span className="badge">{t("translate.cached")}</span>
            ) : null}
            <span>{t("translate.via", { provider: PROVIDERS[result.provider] ?? result.provider })}</span>
            {result.matchQuality !== null && <span>{t("translate.quality", { percent: Math.round(result.matchQuality * 100) })}</span>}
            {(result.stale || result.fromCache) && (
              <button type="button" className="icon-button icon-button--small" onClick={() => setForce((n) => n + 1)} title={t("translate.again")} aria-label={t("translate.again")}>
                <RefreshCw size={13} />
              </button>
            )}
          </p>
        </>
      )}
    </div>
  );
}
