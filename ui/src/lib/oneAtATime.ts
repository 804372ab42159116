/** A queue for writes: each step given to it starts once the previous one has settled, so an
 *  older answer never lands after a newer one. */
export function oneAtATime() {
  let last: Promise<unknown> = Promise.resolve();
  return <T>(step: () => Promise<T>): Promise<T> => {
    const result = last.then(step);
    last = result.catch(() => undefined);
    return result;
  };
}
