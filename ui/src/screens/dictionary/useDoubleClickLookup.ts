import { useEffect, type RefObject } from "react";
import { readSelection } from "../../lib/selection";
import { useDictionary } from "../../stores/dictionary";
import { useSettings } from "../../stores/settings";

/** Whether a press is the double-click that opens the dictionary (the setting is on). */
export function isLookupClick(event: MouseEvent): boolean {
  return event.detail === 2 && (useSettings.getState().settings?.lookupOnDoubleClick ?? false);
}

/** With the setting on, a double-clicked word inside `container` opens in the dictionary with
 *  its sentence and the note it is in (`noteId`, none for a file being read). */
export function useDoubleClickLookup(container: RefObject<HTMLElement | null>, noteId?: string) {
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const onDoubleClick = (event: MouseEvent) => {
      if (!isLookupClick(event)) return;
      // The browser selects the word after the event; read it once that happened.
      setTimeout(() => {
        const found = readSelection(element);
        if (found && /\p{L}/u.test(found.word)) useDictionary.getState().show(found.word, { sentence: found.context, noteId });
      });
    };
    element.addEventListener("dblclick", onDoubleClick);
    return () => element.removeEventListener("dblclick", onDoubleClick);
  }, [container, noteId]);
}
