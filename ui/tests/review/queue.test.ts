import { describe, expect, it } from "vitest";
import type { ReviewExercise, VocabularyItem } from "../../src/ipc/types";
import { queueCards, replaceCard, requeueRetry, withItem, withoutWord, type QueuedCard } from "../../src/screens/review/queue";

const item = (id: string, status: VocabularyItem["status"] = "new") => ({ id, word: id, status }) as VocabularyItem;
const exercise = (wordId: string, guided = false): ReviewExercise => ({
  wordId, exerciseType: guided ? "activeRecall" : "recognition", prompt: `about ${wordId}`,
  choices: [], answerPlaceholder: null, hint: null, guided,
});

function counter() {
  let n = 0;
  return () => `attempt-${++n}`;
}

function session(ids: string[]): QueuedCard[] {
  return queueCards(ids.map((id) => ({ item: item(id), exercise: exercise(id) })), counter());
}

const order = (queue: QueuedCard[]) => queue.map((c) => `${c.exercise.wordId}${c.exercise.guided ? "*" : ""}`);

describe("a guided retry's place in the queue", () => {
  it.each([
    { current: 0, ids: ["a", "b", "c", "d", "e"], expected: ["a", "b", "c", "a*", "d", "e"] },
    { current: 2, ids: ["a", "b", "c", "d", "e", "f"], expected: ["a", "b", "c", "d", "e", "c*", "f"] },
    { current: 3, ids: ["a", "b", "c", "d", "e"], expected: ["a", "b", "c", "d", "e", "d*"] },
    { current: 4, ids: ["a", "b", "c", "d", "e"], expected: ["a", "b", "c", "d", "e", "e*"] },
  ])("after card $current of $ids it comes three places later or last", ({ current, ids, expected }) => {
    const queue = session(ids);
    const wordId = ids[current];
    expect(order(requeueRetry(queue, current, item(wordId), exercise(wordId, true)))).toEqual(expected);
  });

  it("is not queued twice while a guided card of the word is still waiting", () => {
    const once = requeueRetry(session(["a", "b", "c", "d"]), 0, item("a"), exercise("a", true));
    expect(order(requeueRetry(once, 1, item("a"), exercise("a", true)))).toEqual(order(once));
  });

  it("is queued again once the earlier guided card of the word has been answered", () => {
    const once = requeueRetry(session(["a", "b"]), 0, item("a"), exercise("a", true));
    expect(order(once)).toEqual(["a", "b", "a*"]);
    expect(order(requeueRetry(once, 2, item("a"), exercise("a", true)))).toEqual(["a", "b", "a*", "a*"]);
  });
});

describe("attempt ids", () => {
  it("every queued card has its own id, made once", () => {
    const queue = session(["a", "b", "c"]);
    expect(queue.map((c) => c.attemptId)).toEqual(["attempt-1", "attempt-2", "attempt-3"]);
    // A card kept in place (the answer was lost and is sent again) keeps its id.
    expect(withItem(queue, item("b", "learning"))[1].attemptId).toBe("attempt-2");
  });

  it("a guided retry of a word gets a new id, not the id of the card it repeats", () => {
    const ids = counter();
    const queue = queueCards([{ item: item("a"), exercise: exercise("a") }], ids);
    const next = requeueRetry(queue, 0, item("a"), exercise("a", true), ids);
    expect(next.map((c) => c.attemptId)).toEqual(["attempt-1", "attempt-2"]);
  });

  it("real ids are distinct", () => {
    const queue = queueCards([{ item: item("a"), exercise: exercise("a") }, { item: item("b"), exercise: exercise("b") }]);
    expect(queue[0].attemptId).not.toBe(queue[1].attemptId);
    expect(queue[0].attemptId.length).toBeLessThanOrEqual(100);
  });
});

describe("the word's latest state", () => {
  it("replaces every queued copy of the answered word and nothing else", () => {
    const queue = requeueRetry(session(["a", "b"]), 0, item("a"), exercise("a", true));
    const updated = withItem(queue, item("a", "difficult"));
    expect(updated.map((c) => c.item.status)).toEqual(["difficult", "new", "difficult"]);
  });
});

describe("a card built again after its word changed", () => {
  it("takes the current card's place with a new id; the word's other copies show it as it is now", () => {
    const ids = counter();
    const queue = requeueRetry(queueCards(["a", "b"].map((id) => ({ item: item(id), exercise: exercise(id) })), ids), 0, item("a"), exercise("a", true), ids);
    const rebuilt = { item: item("a", "learning"), exercise: { ...exercise("a"), exerciseType: "activeRecall" as const } };
    const next = replaceCard(queue, 0, rebuilt, ids);
    expect(next.map((c) => [c.exercise.wordId, c.exercise.exerciseType, c.item.status, c.attemptId])).toEqual([
      ["a", "activeRecall", "learning", "attempt-4"],
      ["b", "recognition", "new", "attempt-2"],
      ["a", "activeRecall", "learning", "attempt-3"],
    ]);
    expect(queue[0].exercise.exerciseType).toBe("recognition");
  });
});

describe("the cards of a word deleted during the session", () => {
  it.each([
    { current: 0, ids: ["a", "b", "c"], expected: ["a", "b", "c"] },
    { current: 2, ids: ["a", "b", "c"], expected: ["a", "b", "c"] },
  ])("after card $current of $ids: its guided retry goes, every other card stays", ({ current, ids, expected }) => {
    const wordId = ids[current];
    const queue = requeueRetry(session(ids), current, item(wordId), exercise(wordId, true));
    expect(order(withoutWord(queue, current, wordId))).toEqual(expected);
  });

  it("keep their places up to the current card, for the count of cards gone through", () => {
    const queue = requeueRetry(session(["a", "b", "c", "d"]), 0, item("a"), exercise("a", true));
    expect(order(queue)).toEqual(["a", "b", "c", "a*", "d"]);
    expect(order(withoutWord(queue, 3, "a"))).toEqual(["a", "b", "c", "a*", "d"]);
    expect(order(withoutWord(queue, 1, "a"))).toEqual(["a", "b", "c", "d"]);
  });
});
