import { bridge } from "./bridge";
import { CommandFailure, readFailure, type IpcError } from "./failure";

/** What became of one command call: its failure, or null when it answered. */
export type CommandOutcome = (name: string, failure: IpcError | null) => void;

const observers = new Set<CommandOutcome>();

/** Lets a store follow every command's outcome (an expired session, a finished look-up). */
export function observeCommands(observer: CommandOutcome): () => void {
  observers.add(observer);
  return () => observers.delete(observer);
}

function tell(name: string, failure: IpcError | null) {
  for (const observer of observers) observer(name, failure);
}

export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  let answer: T;
  try {
    answer = (await bridge().invoke(name, args)) as T;
  } catch (reason) {
    const failure = readFailure(reason);
    tell(name, failure);
    throw new CommandFailure(name, failure);
  }
  tell(name, null);
  return answer;
}

/** The bridge hands listeners { event, payload }; ours receive the payload alone. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  return bridge().listen(event, (delivered) => handler((delivered as { payload: T }).payload));
}
