// The update check runs at most once a day; the time of the last call lives in local storage.
import type { UpdateInfo } from "../ipc/types";

export const LAST_CHECK_KEY = "varnu.updateCheckedAt";
export const SKIPPED_VERSION_KEY = "varnu.skippedVersion";
export const CHECK_INTERVAL_MS = 86_400_000;

export function isCheckDue(lastCheck: string | null, now: number): boolean {
  if (lastCheck === null) return true;
  const last = Number(lastCheck);
  if (!Number.isFinite(last)) return true;
  return now - last >= CHECK_INTERVAL_MS;
}

export function shouldNotify(info: UpdateInfo, skippedVersion: string | null): boolean {
  if (!info.updateAvailable) return false;
  return info.mandatory || info.latestVersion !== skippedVersion;
}
