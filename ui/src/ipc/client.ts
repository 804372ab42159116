import { bridge } from "./bridge";
import { CommandFailure, readFailure } from "./failure";

export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (reason) {
    throw new CommandFailure(name, readFailure(reason));
  }
}

export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  return bridge().listen(event, (payload) => handler(payload as T));
}
