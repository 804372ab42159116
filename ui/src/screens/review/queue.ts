// The order of a review session's cards as the learner works through them.
import type { ReviewCard, ReviewExercise, VocabularyItem } from "../../ipc/types";

/** One card waiting in the session. Its attempt id is made once, when the card is queued, so a
 *  submission sent again after a lost answer is recorded only once. */
export interface QueuedCard extends ReviewCard {
  attemptId: string;
}

/** How many places after the current card a guided retry comes back. */
export const RETRY_DISTANCE = 3;

export function newAttemptId(): string {
  return crypto.randomUUID();
}

export function queueCards(cards: ReviewCard[], makeId: () => string = newAttemptId): QueuedCard[] {
  return cards.map((card) => ({ ...card, attemptId: makeId() }));
}

/** Puts a guided retry three places after the current card (or at the end), unless a guided card
 *  for the same word is already waiting later in the queue. */
export function requeueRetry(
  queue: QueuedCard[],
  current: number,
  item: VocabularyItem,
  retry: ReviewExercise,
  makeId: () => string = newAttemptId,
): QueuedCard[] {
  const waiting = queue.slice(current + 1).some((c) => c.exercise.guided && c.exercise.wordId === retry.wordId);
  if (waiting) return queue;
  const at = Math.min(current + RETRY_DISTANCE, queue.length);
  const next = queue.slice();
  next.splice(at, 0, { item, exercise: retry, attemptId: makeId() });
  return next;
}

/** After an answer: every queued copy of the word shows its latest state. */
export function withItem(queue: QueuedCard[], item: VocabularyItem): QueuedCard[] {
  return queue.map((c) => (c.item.id === item.id ? { ...c, item } : c));
}

/** A card built again for the word of the card at `index` (after the word changed) takes that
 *  card's place, with a new attempt id; the word's other queued copies show its latest state. */
export function replaceCard(queue: QueuedCard[], index: number, card: ReviewCard, makeId: () => string = newAttemptId): QueuedCard[] {
  const next = withItem(queue, card.item);
  next[index] = { ...card, attemptId: makeId() };
  return next;
}

/** After the word of the card at `current` was deleted: its later cards (a guided retry) go. The
 *  cards up to `current` stay, as answered and skipped ones do, to count the cards gone through. */
export function withoutWord(queue: QueuedCard[], current: number, wordId: string): QueuedCard[] {
  return queue.filter((c, i) => i <= current || c.item.id !== wordId);
}
