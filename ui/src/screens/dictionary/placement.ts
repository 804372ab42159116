// Where the dictionary panel goes: beside the screen when the screen keeps the least width its
// layout is made for, else over the screen's right edge (Escape closes it there).
import { useSyncExternalStore } from "react";
import type { Screen } from "../../stores/nav";

/** Widths the style sheet gives the frame. */
const SIDEBAR = 196;
const RAIL = 62;
const PANEL = 380;
/** Every screen is laid out for the smallest window (880 wide) less the icon rail; the notebook
 *  sets its word editor beside the list only from a window of 1101 with the labelled sidebar. */
const SCREEN_MIN = 880 - RAIL;
const WIDER: Partial<Record<Screen, number>> = { vocabulary: 1101 - SIDEBAR };

/** "beside" keeps the sidebar's labels; "rail" folds the sidebar to its icons to make room. */
export type PanelPlace = "beside" | "rail" | "over";

export function panelPlace(windowWidth: number, screen: Screen): PanelPlace {
  const least = WIDER[screen] ?? SCREEN_MIN;
  if (windowWidth - SIDEBAR - PANEL >= least) return "beside";
  if (windowWidth - RAIL - PANEL >= least) return "rail";
  return "over";
}

function onResize(changed: () => void) {
  window.addEventListener("resize", changed);
  return () => window.removeEventListener("resize", changed);
}

export function usePanelPlace(screen: Screen): PanelPlace {
  return useSyncExternalStore(onResize, () => panelPlace(window.innerWidth, screen));
}
