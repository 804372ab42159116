import { Download, X } from "lucide-react";
import { useEffect, useState } from "react";
import { updates } from "../ipc/commands";
import { openUrl } from "../ipc/dialog";
import type { UpdateInfo } from "../ipc/types";
import { isCheckDue, LAST_CHECK_KEY, shouldNotify, SKIPPED_VERSION_KEY } from "../lib/updateCheck";
import { useT } from "../i18n";
import { attempt } from "../stores/notices";

export function UpdateNotice() {
  const { t } = useT();
  const [info, setInfo] = useState<UpdateInfo | null>(null);

  useEffect(() => {
    const now = Date.now();
    if (!isCheckDue(localStorage.getItem(LAST_CHECK_KEY), now)) return;
    localStorage.setItem(LAST_CHECK_KEY, String(now));
    // A failed check (offline, or a program without it) is not the learner's concern.
    updates.check().then(
      (answer) => {
        if (shouldNotify(answer, localStorage.getItem(SKIPPED_VERSION_KEY))) setInfo(answer);
      },
      () => undefined,
    );
  }, []);

  if (!info) return null;
  const skip = () => {
    localStorage.setItem(SKIPPED_VERSION_KEY, info.latestVersion);
    setInfo(null);
  };
  return (
    <div className="update-notice" role="dialog" aria-label={t("update.label")}>
      <div>
        <strong>{t("update.available", { version: info.latestVersion })}</strong>
        <p>{info.mandatory ? t("update.required") : info.notes || t("update.current", { version: info.currentVersion })}</p>
      </div>
      <div className="update-notice__actions">
        {info.url && (
          <button className="button button--primary" onClick={() => void attempt(() => openUrl(info.url))}>
            <Download size={15} /> {t("update.get")}
          </button>
        )}
        {!info.mandatory && (
          <button className="button" onClick={skip}>
            {t("update.skip")}
          </button>
        )}
        {!info.mandatory && (
          <button className="icon-button" onClick={() => setInfo(null)} aria-label={t("update.later")}>
            <X size={16} />
          </button>
        )}
      </div>
    </div>
  );
}
