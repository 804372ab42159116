// Local files through the shell's asset protocol, used for media when the loopback server is absent.
export function assetUrl(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}
