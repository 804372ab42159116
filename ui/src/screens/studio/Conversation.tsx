import { Flag, Loader2, Mic } from "lucide-react";
import { useEffect, useRef } from "react";
import type { SpeakingSessionDetail } from "../../ipc/types";
import { useT } from "../../i18n";
import { useStudio } from "../../stores/studio";
import { Assessment, CorrectionCard } from "./Assessment";
import { Composer } from "./Composer";
import { sessionDetails, sessionName } from "./modes";
import { unansweredTurns } from "./turns";

/** Room kept between the conversation and the notices stacked over its lower edge. */
const NOTICE_GAP = 12;

/** The open session: each learner turn with the teacher's corrections beside it. */
export function Conversation({ session, onAddKey }: { session: SpeakingSessionDetail; onAddKey: () => void }) {
  const { t } = useT();
  const busy = useStudio((s) => s.busy);
  const pendingTurn = useStudio((s) => s.pendingTurn);
  const end = useStudio((s) => s.end);
  const scroll = useRef<HTMLDivElement>(null);
  const bottom = useRef<HTMLDivElement>(null);

  useEffect(() => {
    bottom.current?.scrollIntoView({ block: "end" });
  }, [session.messages.length, pendingTurn, session.endedAt]);

  // The conversation ends above the notices stacked over it, so that none hides its last lines
  // (the assessment's among them); its end stays in view when it was.
  useEffect(() => {
    const area = document.querySelector<HTMLElement>(".notices");
    const list = scroll.current;
    if (!area || !list) return;
    const observer = new ResizeObserver(() => {
      const atEnd = list.scrollHeight - list.scrollTop - list.clientHeight < 2;
      const box = list.getBoundingClientRect();
      const notices = area.getBoundingClientRect();
      const bottomEdge = box.bottom + (parseFloat(list.style.marginBottom) || 0);
      const overlap = bottomEdge - notices.top;
      const covered = notices.height > 0 && overlap > 0 && notices.left < box.right && notices.right > box.left;
      list.style.marginBottom = covered ? `${overlap + NOTICE_GAP}px` : "";
      if (atEnd) list.scrollTop = list.scrollHeight;
    });
    observer.observe(area);
    return () => {
      observer.disconnect();
      list.style.marginBottom = "";
    };
  }, []);

  const details = sessionDetails(session, t);
  // While a turn is being answered, the turns left unanswered before it are answered with it.
  const unanswered = busy === "send" ? new Set<number>() : unansweredTurns(session.messages);
  const hasLearnerTurn = session.messages.some((m) => m.role !== "assistant" && m.content.trim());
  return (
    <div className="conversation">
      <header className="conversation__head">
        <div>
          <h2>{sessionName(session, t)}</h2>
          {details && <p className="muted">{details}</p>}
        </div>
        <button className="button conversation__end" disabled={busy !== null || !hasLearnerTurn} onClick={() => void end()}>
          {busy === "end" ? <Loader2 size={15} className="spin" /> : <Flag size={15} />}
          {busy === "end" ? t("studio.ending") : t("studio.end")}
        </button>
      </header>
      <div className="conversation__scroll" ref={scroll}>
        {session.messages.length === 0 && !pendingTurn && <p className="conversation__empty">{t("studio.emptyConversation")}</p>}
        {session.messages.map((message) => {
          const teacher = message.role === "assistant";
          const corrections = session.errors.filter((e) => e.messageId === message.id);
          return (
            <div key={message.id} className={`turn turn--${teacher ? "teacher" : "learner"}`} data-message-id={message.id}>
              <div className="turn__bubble">
                <span className="turn__who">
                  {teacher ? t("studio.teacher") : t("studio.you")}
                  {message.audioPath && <Mic size={11} aria-label={t("studio.recorded")} className="turn__recorded" />}
                </span>
                <p>{message.content}</p>
                {unanswered.has(message.id) && <p className="turn__unanswered">{t("studio.unanswered")}</p>}
              </div>
              {!teacher && (
                <div className="turn__corrections" aria-label={t("studio.corrections")}>
                  {corrections.map((error) => <CorrectionCard key={error.id} error={error} />)}
                </div>
              )}
            </div>
          );
        })}
        {pendingTurn && (
          <>
            <div className="turn turn--learner turn--pending">
              <div className="turn__bubble"><span className="turn__who">{t("studio.you")}</span><p>{pendingTurn}</p></div>
            </div>
            <p className="conversation__thinking"><Loader2 size={14} className="spin" /> {t("studio.thinking")}</p>
          </>
        )}
        {session.endedAt !== null && <Assessment session={session} />}
        <div ref={bottom} />
      </div>
      <Composer onAddKey={onAddKey} />
    </div>
  );
}
