export type SpellRequest =
  | { id: number; kind: "check"; words: string[] }
  | { id: number; kind: "suggest"; word: string };

export type SpellReply =
  | { id: number; misspelled: string[] }
  | { id: number; suggestions: string[] }
  | { id: number; error: string };
