// The window's bridge to the native side, placed on the page by the shell before our scripts run.
export interface Bridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __TESSAVOL__?: Bridge;
  }
}

export function bridge(): Bridge {
  const found = window.__TESSAVOL__;
  if (!found) throw new Error("The connection to the program is not available.");
  return found;
}
