import { describe, expect, it } from "vitest";
import { bytesToBase64, downsample, encodeWav, formatDuration, joinChunks, levelOf, pickMimeType, recordingMimeType } from "../../src/screens/studio/recording";

const bytes = (text: string) => new TextEncoder().encode(text);

describe("recordings travel as padded standard base64", () => {
  it.each([
    { name: "empty", input: new Uint8Array(), expected: "" },
    { name: "one byte gets two pad signs", input: bytes("f"), expected: "Zg==" },
    { name: "two bytes get one pad sign", input: bytes("fo"), expected: "Zm8=" },
    { name: "three bytes get none", input: bytes("foo"), expected: "Zm9v" },
    { name: "RFC 4648 test vector", input: bytes("foobar"), expected: "Zm9vYmFy" },
    { name: "high bytes use + and /", input: new Uint8Array([0xfb, 0xff, 0xbf]), expected: "+/+/" },
  ])("$name", ({ input, expected }) => {
    expect(bytesToBase64(input)).toBe(expected);
  });

  it("encodes a recording longer than one chunk the same as byte by byte", () => {
    const long = new Uint8Array(0x8000 * 2 + 5).map((_, i) => (i * 31) % 256);
    expect(bytesToBase64(long)).toBe(Buffer.from(long).toString("base64"));
  });
});

describe("the recording's MIME type", () => {
  it("prefers WebM with Opus when the recorder takes it", () => {
    expect(pickMimeType(() => true)).toBe("audio/webm;codecs=opus");
  });
  it("falls back to the first supported container", () => {
    expect(pickMimeType((type) => type === "audio/mp4")).toBe("audio/mp4");
  });
  it("lets the recorder choose when it names none of ours", () => {
    expect(pickMimeType(() => false)).toBe("");
  });
  it.each([
    { recorder: "audio/webm;codecs=opus", blob: "audio/webm", sent: "audio/webm;codecs=opus" },
    { recorder: "", blob: "audio/ogg", sent: "audio/ogg" },
    { recorder: " ", blob: "", sent: "audio/webm" },
  ])("recorder $recorder, blob $blob: sends $sent", ({ recorder, blob, sent }) => {
    expect(recordingMimeType(recorder, blob)).toBe(sent);
  });
});

describe("recording lengths and levels", () => {
  it.each([
    { ms: 0, text: "0:00" },
    { ms: 6_600, text: "0:07" },
    { ms: 92_000, text: "1:32" },
    { ms: -5, text: "0:00" },
  ])("$ms ms reads $text", ({ ms, text }) => {
    expect(formatDuration(ms)).toBe(text);
  });
  it("silence reads 0 and a full swing fills the meter", () => {
    expect(levelOf(new Uint8Array(64).fill(128))).toBe(0);
    expect(levelOf(new Uint8Array(64).map((_, i) => (i % 2 ? 0 : 255)))).toBe(1);
    expect(levelOf(new Uint8Array())).toBe(0);
  });
});

describe("a recording kept as WAV where the webview cannot compress", () => {
  it("writes a mono 16-bit PCM header that names the rate and the data length", () => {
    const wav = encodeWav(new Float32Array([0, 1, -1, 2]), 16_000);
    const view = new DataView(wav.buffer);
    const ascii = (from: number) => String.fromCharCode(...wav.subarray(from, from + 4));
    expect(wav.length).toBe(44 + 8);
    expect([ascii(0), ascii(8), ascii(12), ascii(36)]).toEqual(["RIFF", "WAVE", "fmt ", "data"]);
    expect(view.getUint32(4, true)).toBe(36 + 8);
    expect(view.getUint16(20, true)).toBe(1);
    expect(view.getUint16(22, true)).toBe(1);
    expect(view.getUint32(24, true)).toBe(16_000);
    expect(view.getUint32(28, true)).toBe(32_000);
    expect(view.getUint16(34, true)).toBe(16);
    expect(view.getUint32(40, true)).toBe(8);
    expect([0, 1, 2, 3].map((i) => view.getInt16(44 + i * 2, true))).toEqual([0, 32767, -32768, 32767]);
  });
  it("averages down to the speech rate and leaves a lower rate alone", () => {
    expect(Array.from(downsample(new Float32Array([0, 0.5, 1, 1, 0.25, 0.75]), 48_000, 16_000))).toEqual([0.5, 0.6666666865348816]);
    const low = new Float32Array([0.1, 0.2]);
    expect(downsample(low, 8_000, 16_000)).toBe(low);
  });
  it("joins the captured chunks in order", () => {
    expect(Array.from(joinChunks([new Float32Array([1, 2]), new Float32Array([]), new Float32Array([3])]))).toEqual([1, 2, 3]);
  });
});
