// Recordings of the learner's voice, as the native side takes them: standard base64 (RFC 4648,
// padded) with the recorder's MIME type.

const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  // Chunks keep String.fromCharCode's argument list short for long recordings.
  for (let start = 0; start < bytes.length; start += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(start, start + CHUNK));
  }
  return btoa(binary);
}

export async function blobToBase64(blob: Blob): Promise<string> {
  return bytesToBase64(new Uint8Array(await blob.arrayBuffer()));
}

/** The first container the recorder supports, or "" to let it choose. */
export function pickMimeType(isSupported: (type: string) => boolean): string {
  const preferred = ["audio/webm;codecs=opus", "audio/webm", "audio/ogg;codecs=opus", "audio/mp4"];
  return preferred.find((type) => isSupported(type)) ?? "";
}

/** What is sent as the recording's type: the recorder's own, else the blob's, else WebM. */
export function recordingMimeType(recorderType: string, blobType: string): string {
  return recorderType.trim() || blobType.trim() || "audio/webm";
}

/** "0:07", "1:32": the length of a recording. */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.round(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

/** Loudness 0..1 from time-domain samples centred on 128, scaled so speech fills the meter. */
export function levelOf(samples: Uint8Array): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (const sample of samples) {
    const centred = (sample - 128) / 128;
    sum += centred * centred;
  }
  return Math.min(1, Math.sqrt(sum / samples.length) * 4);
}
