import { useEffect } from "react";
import { useNav } from "../stores/nav";

/** Ctrl+K (or Ctrl+F outside the editor) opens the search; Escape closes it. */
export function useGlobalShortcuts() {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const nav = useNav.getState();
      const mod = event.ctrlKey || event.metaKey;
      if (mod && (event.key === "k" || event.key === "K")) {
        event.preventDefault();
        nav.setSearchOpen(!nav.searchOpen);
      } else if (event.key === "Escape" && nav.searchOpen) {
        nav.setSearchOpen(false);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
