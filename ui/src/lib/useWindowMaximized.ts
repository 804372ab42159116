import { useCallback, useEffect, useState } from "react";
import { appWindow } from "../ipc/window";

/** Whether the window is maximised, read again after a toggle and after every resize. */
export function useWindowMaximized(): [boolean, () => void] {
  const [maximized, setMaximized] = useState(false);
  const refresh = useCallback(() => {
    appWindow.isMaximized().then(setMaximized, () => setMaximized(false));
  }, []);
  useEffect(() => {
    refresh();
    window.addEventListener("resize", refresh);
    return () => window.removeEventListener("resize", refresh);
  }, [refresh]);
  return [maximized, refresh];
}
