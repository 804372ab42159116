import { FileAudio, Pause, Play, RotateCcw, RotateCw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { notes as noteCommands } from "../../ipc/commands";
import { fileFilter, openFile } from "../../ipc/dialog";
import { localFileUrl } from "../../ipc/localFiles";
import type { Note } from "../../ipc/types";
import { t as translateNow, useT } from "../../i18n";
import { attempt, reportFailure } from "../../stores/notices";
import { useNotes } from "../../stores/notes";

const VIDEO = /\.(mp4|mkv|webm|mov)$/i;
const JUMP_SECONDS = 5;
const RATES = [0.75, 1, 1.25];

function clock(seconds: number) {
  if (!Number.isFinite(seconds)) return "0:00";
  const s = Math.floor(seconds);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

export function ListeningPanel({ note }: { note: Note }) {
  const { t } = useT();
  const adopt = useNotes((s) => s.adopt);
  const [url, setUrl] = useState<string | null>(null);
  const [playing, setPlaying] = useState(false);
  const [time, setTime] = useState(0);
  const [duration, setDuration] = useState(0);
  const [rate, setRate] = useState(1);
  const player = useRef<HTMLMediaElement | null>(null);
  const path = note.audioPath;

  useEffect(() => {
    setUrl(null);
    if (!path) return;
    let live = true;
    localFileUrl(path).then(
      (found) => live && setUrl(found),
      (reason) => live && reportFailure(reason),
    );
    return () => {
      live = false;
    };
  }, [path]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const el = player.current;
      if (!el) return;
      if (event.ctrlKey && event.code === "Space") {
        event.preventDefault();
        if (el.paused) void el.play(); else el.pause();
      } else if (event.altKey && (event.key === "ArrowLeft" || event.key === "ArrowRight")) {
        event.preventDefault();
        el.currentTime = Math.max(0, el.currentTime + (event.key === "ArrowLeft" ? -JUMP_SECONDS : JUMP_SECONDS));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const choose = async () => {
    const chosen = await attempt(() => openFile({ title: translateNow("listening.dialogTitle"), filters: [fileFilter("media")] }));
    if (!chosen) return;
    const updated = await attempt(() => noteCommands.setAudioPath(note.id, chosen));
    if (updated) adopt(updated);
  };

  const el = () => player.current;
  const fileName = path?.split("/").pop() ?? "";
  const mediaProps = {
    src: url ?? undefined,
    ref: (node: HTMLMediaElement | null) => {
      player.current = node;
    },
    onPlay: () => setPlaying(true),
    onPause: () => setPlaying(false),
    onTimeUpdate: (e: React.SyntheticEvent<HTMLMediaElement>) => setTime(e.currentTarget.currentTime),
    onLoadedMetadata: (e: React.SyntheticEvent<HTMLMediaElement>) => setDuration(e.currentTarget.duration),
    onError: () => url && reportFailure(translateNow("listening.failed")),
    preload: "metadata",
  };

  return (
    <aside className="listening" aria-label={t("listening.label")}>
      {!path ? (
        <div className="listening__empty">
          <FileAudio size={28} />
          <p>{t("listening.choosePrompt")}</p>
          <button className="button button--primary" onClick={() => void choose()}>{t("listening.choose")}</button>
        </div>
      ) : (
        <>
          {VIDEO.test(path) ? <video className="listening__video" {...mediaProps} /> : <audio {...mediaProps} />}
          <div className="listening__file" title={path}>
            <FileAudio size={15} />
            <span>{fileName}</span>
            <button className="button button--ghost button--small" onClick={() => void choose()}>{t("listening.change")}</button>
          </div>
          <input
            className="listening__seek"
            type="range"
            min={0}
            max={duration || 0}
            step={0.1}
            value={time}
            aria-label={t("listening.position")}
            onChange={(e) => {
              const target = el();
              if (target) target.currentTime = Number(e.target.value);
            }}
          />
          <div className="listening__times">
            <span>{clock(time)}</span>
            <span>{clock(duration)}</span>
          </div>
          <div className="listening__controls">
            <button className="icon-button" onClick={() => { const t = el(); if (t) t.currentTime = Math.max(0, t.currentTime - JUMP_SECONDS); }} title={`${t("listening.back")} (Alt+←)`} aria-label={t("listening.back")}>
              <RotateCcw size={18} />
            </button>
            <button className="listening__play" onClick={() => { const t = el(); if (t) { if (t.paused) void t.play(); else t.pause(); } }} title={t("listening.playPause")} aria-label={playing ? t("listening.pause") : t("listening.play")} disabled={!url}>
              {playing ? <Pause size={20} /> : <Play size={20} />}
            </button>
            <button className="icon-button" onClick={() => { const t = el(); if (t) t.currentTime += JUMP_SECONDS; }} title={`${t("listening.forward")} (Alt+→)`} aria-label={t("listening.forward")}>
              <RotateCw size={18} />
            </button>
            <button
              className="chip listening__rate"
              onClick={() => {
                const next = RATES[(RATES.indexOf(rate) + 1) % RATES.length];
                setRate(next);
                const t = el();
                if (t) t.playbackRate = next;
              }}
              title={t("listening.speed")}
            >
              {rate}×
            </button>
          </div>
          <p className="listening__hint"><kbd>Ctrl Space</kbd> {t("listening.hintPlay")} · <kbd>Alt ←</kbd> <kbd>Alt →</kbd> 5 s</p>
        </>
      )}
    </aside>
  );
}
