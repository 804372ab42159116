export const ERROR_CODES = [
  "DATABASE",
  "NOT_FOUND",
  "VALIDATION",
  "DUPLICATE",
  "OFFLINE",
  "PROVIDER_UNAVAILABLE",
  "NO_RESULT",
  "BAD_RESPONSE",
  "QUOTA",
  "IO",
  "INVALID_BACKUP",
  "INTERNAL",
] as const;

export type ErrorCode = (typeof ERROR_CODES)[number];

export interface IpcError {
  code: ErrorCode;
  message: string;
  transient: boolean;
}

function isErrorCode(value: unknown): value is ErrorCode {
  return typeof value === "string" && (ERROR_CODES as readonly string[]).includes(value);
}

function describe(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason === undefined) return "undefined";
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

/** Reads whatever a failed command rejected with. Only a well-formed error object keeps its code;
 *  the shell's plain-text refusals and anything else become INTERNAL with their text. */
export function readFailure(reason: unknown): IpcError {
  if (typeof reason === "object" && reason !== null && !(reason instanceof Error)) {
    const { code, message, transient } = reason as Record<string, unknown>;
    if (isErrorCode(code) && typeof message === "string") {
      return { code, message, transient: transient === true };
    }
  }
  return { code: "INTERNAL", message: describe(reason), transient: false };
}

/** A rejected command, as the rest of the interface sees it. */
export class CommandFailure extends Error {
  readonly code: ErrorCode;
  readonly transient: boolean;

  constructor(readonly command: string, failure: IpcError) {
    super(failure.message);
    this.name = "CommandFailure";
    this.code = failure.code;
    this.transient = failure.transient;
  }
}

/** What a rejection says, with the name of the command that was refused when it is known. */
export function failureOf(reason: unknown): IpcError & { command?: string } {
  if (reason instanceof CommandFailure) {
    return { code: reason.code, message: reason.message, transient: reason.transient, command: reason.command };
  }
  return readFailure(reason);
}
