// The steps a learner takes on a rendered review card, for the tests of the review screen.
import { act } from "react";

/** Runs a step and lets the page take in the answers it asked for. */
export const settle = (step: () => unknown = () => undefined) =>
  act(async () => {
    step();
    await new Promise((resolve) => setTimeout(resolve, 20));
  });

/** Types the answer into the card's field and presses Check. */
export async function answerCard(page: HTMLElement, answer: string) {
  const field = page.querySelector<HTMLTextAreaElement>(".review-card__field")!;
  await settle(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!.call(field, answer);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await settle(() => page.querySelector<HTMLButtonElement>('.review-card button[type="submit"]')!.click());
}
