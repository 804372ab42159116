import { useEffect } from "react";
import type { Settings } from "../ipc/types";

const DARK_QUERY = "(prefers-color-scheme: dark)";

/** The palette a theme setting gives when the desktop prefers dark (or not). */
export function paletteFor(theme: Settings["theme"], desktopPrefersDark: boolean): "light" | "dark" {
  if (theme === "system") return desktopPrefersDark ? "dark" : "light";
  return theme;
}

/** Puts the chosen palette on the page; "system" follows the desktop's preference as it changes. */
export function useTheme(theme: Settings["theme"]) {
  useEffect(() => {
    const query = window.matchMedia?.(DARK_QUERY);
    const apply = () => {
      document.documentElement.dataset.theme = paletteFor(theme, query ? query.matches : true);
    };
    apply();
    if (theme !== "system" || !query) return;
    query.addEventListener("change", apply);
    return () => query.removeEventListener("change", apply);
  }, [theme]);
}
