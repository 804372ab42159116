import { describe, expect, it } from "vitest";
import { readFailure } from "../src/ipc/failure";

describe("readFailure keeps only well-formed error objects", () => {
  const cases: { name: string; reason: unknown; expected: ReturnType<typeof readFailure> }[] = [
    {
      name: "an error object keeps its code, message and transient flag",
      reason: { code: "OFFLINE", message: "No internet connection: timed out", transient: true },
      expected: { code: "OFFLINE", message: "No internet connection: timed out", transient: true },
    },
    {
      name: "transient counts only when exactly true",
      reason: { code: "QUOTA", message: "Daily free-translation limit reached: x", transient: "true" },
      expected: { code: "QUOTA", message: "Daily free-translation limit reached: x", transient: false },
    },
    {
      name: "a missing transient flag reads as false",
      reason: { code: "NOT_FOUND", message: "That note could not be found" },
      expected: { code: "NOT_FOUND", message: "That note could not be found", transient: false },
    },
    {
      name: "the shell's plain-text refusal becomes INTERNAL with its text",
      reason: "Command notes_gett not found",
      expected: { code: "INTERNAL", message: "Command notes_gett not found", transient: false },
    },
    {
      name: "an unknown code becomes INTERNAL",
      reason: { code: "TEAPOT", message: "short and stout", transient: true },
      expected: { code: "INTERNAL", message: '{"code":"TEAPOT","message":"short and stout","transient":true}', transient: false },
    },
    {
      name: "a code in lower case is not one of the codes",
      reason: { code: "io", message: "File operation failed: x", transient: false },
      expected: { code: "INTERNAL", message: '{"code":"io","message":"File operation failed: x","transient":false}', transient: false },
    },
    {
      name: "a message that is not text makes the object unreadable",
      reason: { code: "IO", message: 42, transient: false },
      expected: { code: "INTERNAL", message: '{"code":"IO","message":42,"transient":false}', transient: false },
    },
    {
      name: "a thrown Error keeps its message",
      reason: new Error("The connection to the program is not available."),
      expected: { code: "INTERNAL", message: "The connection to the program is not available.", transient: false },
    },
    {
      name: "null is described as text",
      reason: null,
      expected: { code: "INTERNAL", message: "null", transient: false },
    },
  ];

  it.each(cases)("$name", ({ reason, expected }) => {
    expect(readFailure(reason)).toEqual(expected);
  });
});
