// The microphone: asked for once while the studio is open, with a live level for the meter.
// Where the webview can record compressed audio (MediaRecorder) it does; elsewhere the samples
// are taken through Web Audio and kept as a small WAV file.
import { useCallback, useEffect, useRef, useState } from "react";
import { downsample, encodeWav, joinChunks, levelOf, pickMimeType, recordingMimeType, WAV_RATE } from "./recording";

export interface Recording {
  blob: Blob;
  mimeType: string;
  durationMs: number;
}

export type MicState = "idle" | "asking" | "recording" | "denied" | "missing";

interface Take {
  startedAt: number;
  /** Stops the capture and answers the recording (null when nothing was captured). */
  finish(): Promise<Blob | null>;
}

function compressedTake(source: MediaStream, mimeType: string): Take {
  const media = new MediaRecorder(source, mimeType ? { mimeType } : undefined);
  const chunks: Blob[] = [];
  media.ondataavailable = (event) => {
    if (event.data.size > 0) chunks.push(event.data);
  };
  media.start();
  return {
    startedAt: performance.now(),
    finish: () =>
      new Promise((resolve) => {
        media.onstop = () => {
          const type = recordingMimeType(media.mimeType, chunks[0]?.type ?? "");
          resolve(chunks.length ? new Blob(chunks, { type }) : null);
        };
        media.stop();
      }),
  };
}

function wavTake(context: AudioContext, input: AudioNode): Take {
  // ScriptProcessor needs no separate module file, which the page's policy would have to admit.
  const processor = context.createScriptProcessor(4096, 1, 1);
  const chunks: Float32Array[] = [];
  processor.onaudioprocess = (event) => chunks.push(new Float32Array(event.inputBuffer.getChannelData(0)));
  input.connect(processor);
  processor.connect(context.destination);
  return {
    startedAt: performance.now(),
    finish: async () => {
      input.disconnect(processor);
      processor.disconnect();
      const samples = downsample(joinChunks(chunks), context.sampleRate, WAV_RATE);
      return samples.length ? new Blob([encodeWav(samples, WAV_RATE)], { type: "audio/wav" }) : null;
    },
  };
}

function canCompress(): string | null {
  if (typeof MediaRecorder === "undefined") return null;
  const type = pickMimeType((candidate) => MediaRecorder.isTypeSupported(candidate));
  return type || null;
}

export function useRecorder() {
  const [state, setState] = useState<MicState>("idle");
  const [level, setLevel] = useState(0);
  const stream = useRef<MediaStream | null>(null);
  const take = useRef<Take | null>(null);
  const audio = useRef<{ context: AudioContext; frame: number } | null>(null);

  const stopAudio = () => {
    if (!audio.current) return;
    cancelAnimationFrame(audio.current.frame);
    void audio.current.context.close();
    audio.current = null;
    setLevel(0);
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
    if (take.current) return;
    const source = await microphone();
    if (!source) return;
    const context = new AudioContext();
    await context.resume();
    const input = context.createMediaStreamSource(source);
    const analyser = context.createAnalyser();
    analyser.fftSize = 1024;
    input.connect(analyser);
    const samples = new Uint8Array(analyser.fftSize);
    const tick = () => {
      analyser.getByteTimeDomainData(samples);
      setLevel(levelOf(samples));
      if (audio.current) audio.current.frame = requestAnimationFrame(tick);
    };
    audio.current = { context, frame: requestAnimationFrame(tick) };
    const compressed = canCompress();
    take.current = compressed !== null ? compressedTake(source, compressed) : wavTake(context, input);
    setState("recording");
  }, []);

  const stop = useCallback(async (): Promise<Recording | null> => {
    const active = take.current;
    if (!active) return null;
    take.current = null;
    const durationMs = performance.now() - active.startedAt;
    const blob = await active.finish();
    stopAudio();
    setState("idle");
    return blob && blob.size > 0 ? { blob, mimeType: blob.type, durationMs } : null;
  }, []);

  useEffect(
    () => () => {
      void take.current?.finish();
      stopAudio();
      stream.current?.getTracks().forEach((track) => track.stop());
    },
    [],
  );

  return { state, level, start, stop };
}
