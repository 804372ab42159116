// Whether one word needs review now. The program decides it by rules the page cannot follow (the
// evidences it counts depend on its own configuration), so the page asks: a scheduled session of
// the word alone records nothing and counts the word as due exactly when it needs review.
import { useEffect, useState } from "react";
import { review } from "../ipc/commands";
import type { VocabularyItem } from "../ipc/types";

export async function needsReviewNow(wordId: string): Promise<boolean> {
  const session = await review.session({ mode: "scheduled", scope: { kind: "selected", wordIds: [wordId] }, limit: 5 });
  return session.dueTotal === 1;
}

/** `needsReviewNow` for a word on screen, asked again whenever a new copy of the word arrives;
 *  null while `ask` is false and until the program answers. An answer that cannot be had is no. */
export function useNeedsReview(item: VocabularyItem, ask: boolean): boolean | null {
  const [answer, setAnswer] = useState<{ item: VocabularyItem; needs: boolean } | null>(null);
  useEffect(() => {
    if (!ask) return;
    let live = true;
    void needsReviewNow(item.id)
      .catch(() => false)
      .then((needs) => live && setAnswer({ item, needs }));
    return () => {
      live = false;
    };
  }, [item, ask]);
  return ask && answer?.item === item ? answer.needs : null;
}
