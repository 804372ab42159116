import { bridge } from "./bridge";
import { CommandFailure, readFailure } from "./failure";

export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (reason) {
    throw new CommandFailure(name, readFailure(reason));
  }
}

/** The bridge hands listeners { event, payload }; ours receive the payload alone. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  return bridge().listen(event, (delivered) => handler((delivered as { payload: T }).payload));
}
