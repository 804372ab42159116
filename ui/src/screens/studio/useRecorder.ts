// The microphone: asked for once while the studio is open, recorded with MediaRecorder, with a
// live level for the meter.
import { useCallback, useEffect, useRef, useState } from "react";
import { levelOf, pickMimeType, recordingMimeType } from "./recording";

export interface Recording {
  blob: Blob;
  mimeType: string;
  durationMs: number;
}

export type MicState = "idle" | "asking" | "recording" | "denied" | "missing";

export function useRecorder() {
  const [state, setState] = useState<MicState>("idle");
  const [level, setLevel] = useState(0);
  const stream = useRef<MediaStream | null>(null);
  const recorder = useRef<{ media: MediaRecorder; chunks: Blob[]; startedAt: number } | null>(null);
  const meter = useRef<{ context: AudioContext; frame: number } | null>(null);

  const stopMeter = () => {
    if (!meter.current) return;
    cancelAnimationFrame(meter.current.frame);
    void meter.current.context.close();
    meter.current = null;
    setLevel(0);
  };

  const startMeter = (source: MediaStream) => {
    const context = new AudioContext();
    const analyser = context.createAnalyser();
    analyser.fftSize = 1024;
    context.createMediaStreamSource(source).connect(analyser);
    const samples = new Uint8Array(analyser.fftSize);
    const tick = () => {
      analyser.getByteTimeDomainData(samples);
      setLevel(levelOf(samples));
      if (meter.current) meter.current.frame = requestAnimationFrame(tick);
    };
    meter.current = { context, frame: requestAnimationFrame(tick) };
  };

  // The permission is asked once; the granted stream serves every later recording.
  const microphone = async (): Promise<MediaStream | null> => {
    if (stream.current) return stream.current;
    if (!navigator.mediaDevices?.getUserMedia) {
      setState("missing");
      return null;
    }
    setState("asking");
    try {
      stream.current = await navigator.mediaDevices.getUserMedia({ audio: true });
      return stream.current;
    } catch (reason) {
      setState(reason instanceof DOMException && reason.name === "NotFoundError" ? "missing" : "denied");
      return null;
    }
  };

  const start = useCallback(async () => {
    if (recorder.current) return;
    const source = await microphone();
    if (!source) return;
    const mimeType = pickMimeType((type) => MediaRecorder.isTypeSupported(type));
    const media = new MediaRecorder(source, mimeType ? { mimeType } : undefined);
    const chunks: Blob[] = [];
    media.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    };
    recorder.current = { media, chunks, startedAt: performance.now() };
    media.start();
    startMeter(source);
    setState("recording");
  }, []);

  const stop = useCallback(
    () =>
      new Promise<Recording | null>((resolve) => {
        const active = recorder.current;
        if (!active) return resolve(null);
        const durationMs = performance.now() - active.startedAt;
        active.media.onstop = () => {
          recorder.current = null;
          stopMeter();
          setState("idle");
          const type = recordingMimeType(active.media.mimeType, active.chunks[0]?.type ?? "");
          const blob = new Blob(active.chunks, { type });
          resolve(blob.size > 0 ? { blob, mimeType: type, durationMs } : null);
        };
        active.media.stop();
      }),
    [],
  );

  useEffect(
    () => () => {
      recorder.current?.media.stop();
      stopMeter();
      stream.current?.getTracks().forEach((track) => track.stop());
    },
    [],
  );

  return { state, level, start, stop };
}
