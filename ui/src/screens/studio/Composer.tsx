import { KeyRound, Loader2, Mic, Paperclip, Send, Square, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { speaking } from "../../ipc/commands";
import { useT } from "../../i18n";
import { notify, reportFailure } from "../../stores/notices";
import { useSettings } from "../../stores/settings";
import { useStudio, type TurnRecording } from "../../stores/studio";
import { blobToBase64, formatDuration } from "./recording";
import { useRecorder } from "./useRecorder";

interface Attached extends TurnRecording {
  durationMs: number;
}

/** The learner's turn: typed, or recorded and written down by transcription, then sent together.
 *  Without an AI key nothing could answer it, so the composer waits for the key instead. */
export function Composer({ onAddKey }: { onAddKey: () => void }) {
  const { t } = useT();
  const keyMissing = useSettings((s) => s.settings !== null && !s.settings.geminiApiKey);
  const box = useRef<HTMLDivElement>(null);
  const send = useStudio((s) => s.send);
  const busy = useStudio((s) => s.busy);
  const mic = useRecorder();
  const [text, setText] = useState("");
  const [recording, setRecording] = useState<Attached | null>(null);
  const [transcribing, setTranscribing] = useState(false);

  // Notices stack above the composer, never over the Send button.
  useEffect(() => {
    const root = document.documentElement;
    const observer = new ResizeObserver(() => root.style.setProperty("--composer-height", `${box.current?.offsetHeight ?? 0}px`));
    if (box.current) observer.observe(box.current);
    return () => {
      observer.disconnect();
      root.style.removeProperty("--composer-height");
    };
  }, []);

  const finishRecording = async () => {
    const taken = await mic.stop();
    if (!taken) return;
    const attached = { base64: await blobToBase64(taken.blob), mimeType: taken.mimeType, durationMs: taken.durationMs };
    setRecording(attached);
    setTranscribing(true);
    try {
      const heard = (await speaking.transcribe(attached.base64, attached.mimeType)).trim();
      if (heard) setText((typed) => (typed.trim() ? `${typed.trimEnd()} ${heard}` : heard));
      else notify(t("studio.nothingHeard"));
    } catch (reason) {
      reportFailure(reason);
    } finally {
      setTranscribing(false);
    }
  };

  const submit = async () => {
    if (!text.trim() || busy || keyMissing) return;
    if (await send(text, recording && { base64: recording.base64, mimeType: recording.mimeType })) {
      setText("");
      setRecording(null);
    }
  };

  const recordingNow = mic.state === "recording";
  const micMessage = mic.state === "denied" ? t("studio.micDenied") : mic.state === "missing" ? t("studio.micMissing") : null;
  return (
    <div className="composer" ref={box}>
      {keyMissing && (
        <p className="composer__no-key" role="note">
          <KeyRound size={15} /> {t("studio.composerNoKey")}
          <button className="button button--small" onClick={onAddKey}>{t("studio.composerAddKey")}</button>
        </p>
      )}
      {micMessage && <p className="composer__notice" role="status">{micMessage}</p>}
      {recording && (
        <div className="composer__attachment">
          <Paperclip size={13} /> {t("studio.recordingAttached", { length: formatDuration(recording.durationMs) })}
          <button className="icon-button" aria-label={t("studio.removeRecording")} title={t("studio.removeRecording")} onClick={() => setRecording(null)}>
            <X size={14} />
          </button>
        </div>
      )}
      <div className="composer__row">
        <button className={`composer__mic${recordingNow ? " composer__mic--on" : ""}`}
          aria-label={recordingNow ? t("studio.stop") : t("studio.record")} title={recordingNow ? t("studio.stop") : t("studio.record")}
          disabled={keyMissing || transcribing || mic.state === "asking" || busy === "send"}
          onClick={() => void (recordingNow ? finishRecording() : mic.start())}>
          {recordingNow ? <Square size={15} /> : <Mic size={17} />}
        </button>
        {recordingNow && (
          <div className="composer__meter" role="meter" aria-label={t("studio.record")} aria-valuemin={0} aria-valuemax={1} aria-valuenow={mic.level}>
            <span style={{ transform: `scaleX(${Math.max(0.02, mic.level)})` }} />
          </div>
        )}
        <textarea className="input composer__text" aria-label={t("review.answer")} rows={2} disabled={keyMissing}
          placeholder={transcribing ? t("studio.transcribing") : t("studio.composerPlaceholder")}
          value={text} onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void submit();
            }
          }} />
        <button className="button button--primary composer__send" disabled={keyMissing || !text.trim() || busy !== null || transcribing} onClick={() => void submit()}>
          {transcribing ? <Loader2 size={15} className="spin" /> : <Send size={15} />} {t("studio.send")}
        </button>
      </div>
    </div>
  );
}
