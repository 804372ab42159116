// The timing of a field that saves itself. The first change after a save starts the delay, and
// what the field holds when it ends is saved, together with every change made meanwhile. A single
// change is saved one delay after it, as before; steady typing that never pauses for a whole delay
// is saved once per delay too, so a crash loses at most one delay's typing.
//
// (This is a debounce whose longest wait equals its delay: the wait restarted by the last change
// never ends before the one started by the first, so only that one is kept.)

export interface Autosave {
  /** The field changed. */
  changed(): void;
  /** Saves at once what is waiting, if anything is. */
  flush(): void;
}

export function autosave(save: () => void, delayMs: number): Autosave {
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    if (timer === undefined) return;
    clearTimeout(timer);
    timer = undefined;
    save();
  };

  return {
    changed: () => {
      timer ??= setTimeout(flush, delayMs);
    },
    flush,
  };
}
