import { Download, X } from "lucide-react";
import { useEffect, useState } from "react";
import { updates } from "../ipc/commands";
import { openUrl } from "../ipc/dialog";
import type { UpdateInfo } from "../ipc/types";
import { isCheckDue, LAST_CHECK_KEY, shouldNotify, SKIPPED_VERSION_KEY } from "../lib/updateCheck";
import { attempt } from "../stores/notices";

export function UpdateNotice() {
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
    <div className="update-notice" role="dialog" aria-label="Update available">
      <div>
        <strong>Varnu {info.latestVersion} is available</strong>
        <p>{info.mandatory ? "This update is required to keep using Varnu." : info.notes || `You have ${info.currentVersion}.`}</p>
      </div>
      <div className="update-notice__actions">
        {info.url && (
          <button className="button button--primary" onClick={() => void attempt(() => openUrl(info.url))}>
            <Download size={15} /> Get it
          </button>
        )}
        {!info.mandatory && (
          <button className="button" onClick={skip}>
            Skip this version
          </button>
        )}
        {!info.mandatory && (
          <button className="icon-button" onClick={() => setInfo(null)} aria-label="Later">
            <X size={16} />
          </button>
        )}
      </div>
    </div>
  );
}
