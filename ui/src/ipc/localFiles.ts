// The URL the webview loads a learner's local file from: the loopback media server's, or the
// asset protocol's when the server did not start (registration then answers INTERNAL).
import { media } from "./commands";
import { CommandFailure } from "./failure";

/** A local file through the shell's asset protocol. */
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export async function localFileUrl(path: string): Promise<string> {
  try {
    return await media.register(path);
  } catch (reason) {
    if (reason instanceof CommandFailure && reason.code === "INTERNAL") return assetUrl(path);
    throw reason;
  }
}
