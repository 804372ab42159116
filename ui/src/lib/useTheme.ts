import { useEffect } from "react";
import type { Settings } from "../ipc/types";

/** Puts the chosen palette on the page. The workspace is designed dark, so "system" keeps the
 *  dark palette; only an explicit choice of "light" changes it. */
export function useTheme(theme: Settings["theme"]) {
  useEffect(() => {
    document.documentElement.dataset.theme = theme === "light" ? "light" : "dark";
  }, [theme]);
}
