import { CircleAlert, CircleCheck, RotateCw, X } from "lucide-react";
import { useEffect } from "react";
import { useT } from "../i18n";
import { failureText } from "../i18n/failures";
import { useNotices, type Notice } from "../stores/notices";

function NoticeCard({ notice }: { notice: Notice }) {
  const { t, language } = useT();
  const dismiss = useNotices((s) => s.dismiss);
  useEffect(() => {
    if (notice.kind !== "info") return;
    const timer = setTimeout(() => dismiss(notice.id), 3500);
    return () => clearTimeout(timer);
  }, [notice, dismiss]);
  return (
    <div className={`notice notice--${notice.kind}`} role={notice.kind === "failure" ? "alert" : "status"}>
      {notice.kind === "failure" ? <CircleAlert size={18} /> : <CircleCheck size={18} />}
      <p className="notice__message">{notice.failure ? failureText(notice.failure, language) : notice.message}</p>
      {notice.retry && (
        <button
          className="button button--small"
          onClick={() => {
            dismiss(notice.id);
            notice.retry?.();
          }}
        >
          <RotateCw size={14} /> {t("common.tryAgain")}
        </button>
      )}
      <button className="icon-button" onClick={() => dismiss(notice.id)} aria-label={t("common.dismiss")}>
        <X size={16} />
      </button>
    </div>
  );
}

export function Notices() {
  const notices = useNotices((s) => s.notices);
  return (
    <div className="notices" aria-live="polite">
      {notices.map((notice) => (
        <NoticeCard key={notice.id} notice={notice} />
      ))}
    </div>
  );
}
