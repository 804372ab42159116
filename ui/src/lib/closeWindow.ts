// The one way the window closes: by its own close button, by the window manager's close (Alt+F4),
// and when the program is told to end. The native side asks for the last two with the event
// "close-requested", whose payload says whether the close is forced.
import { listen } from "../ipc/client";
import { appWindow } from "../ipc/window";
import { attempt } from "../stores/notices";
import { pendingSaves } from "../stores/notes";

/** Whatever a note editor holds is handed in at once and saved before the window goes; a word
 *  with unsaved changes in the notebook's editor is asked about first (a forced close, the
 *  program being told to end, does not wait for an answer). */
export async function closeWindow({ force = false } = {}): Promise<void> {
  const saved = pendingSaves();
  if (!force && !(await mayCloseNotebook())) return;
  await saved;
  await attempt(appWindow.close);
}

/** Answers the native side's requests to close; answers the function that stops listening. */
export function listenForCloseRequests(): () => void {
  return listen<{ force: boolean }>("close-requested", ({ force }) => void closeWindow({ force }));
}

// The notebook's store is loaded with the notebook's screens, not at start-up.
async function mayCloseNotebook(): Promise<boolean> {
  const { useVocabulary } = await import("../stores/vocabulary");
  return useVocabulary.getState().mayLeave();
}
