// The URL the webview loads a learner's local file from: the loopback media server's, or the
// asset protocol's when the server did not start (registration then answers INTERNAL).
import { media } from "./commands";
import { assetUrl } from "./assets";
import { CommandFailure } from "./failure";

export async function localFileUrl(path: string): Promise<string> {
  try {
    return await media.register(path);
  } catch (reason) {
    if (reason instanceof CommandFailure && reason.code === "INTERNAL") return assetUrl(path);
    throw reason;
  }
}
