import { Copy, Minus, PictureInPicture2, Search, Square, X } from "lucide-react";
import type { MouseEvent } from "react";
import { appWindow } from "../ipc/window";
import { AccountButton } from "../screens/account/AccountButton";
import { useFloating } from "../stores/floating";
import { useNav } from "../stores/nav";
import { attempt } from "../stores/notices";
import { pendingSaves } from "../stores/notes";
import { useWindowMaximized } from "../lib/useWindowMaximized";

export function TitleBar() {
  const floating = useFloating((s) => s.active);
  const leave = useFloating((s) => s.leave);
  const openSearch = useNav((s) => s.setSearchOpen);
  const [maximized, refreshMaximized] = useWindowMaximized();

  // What is typed but not yet saved goes to the database before the window closes.
  const close = async () => {
    await pendingSaves();
    await attempt(appWindow.close);
  };
  const toggleMaximize = async () => {
    await attempt(appWindow.toggleMaximize);
    refreshMaximized();
  };
  // The second press of a double-click maximises; a single press starts a move (which takes the
  // pointer, so the page would never see a dblclick event).
  const onPress = (event: MouseEvent) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest("button, input, a")) return;
    if (event.detail === 2) {
      if (!floating) void toggleMaximize();
    } else {
      void attempt(appWindow.startDragging);
    }
  };

  return (
    <header className="titlebar" onMouseDown={onPress}>
      <div className="titlebar__brand">
        <span className="titlebar__logo" aria-hidden>V</span>
        <span>Varnu</span>
      </div>
      {!floating && (
        <button className="titlebar__search" onClick={() => openSearch(true)} title="Search (Ctrl+K)">
          <Search size={14} />
          <span>Search notes and words</span>
          <kbd>Ctrl K</kbd>
        </button>
      )}
      {!floating && <AccountButton />}
      <div className="titlebar__controls">
        {floating && (
          <button className="titlebar__button" onClick={() => void leave()} title="Leave floating mode" aria-label="Leave floating mode">
            <PictureInPicture2 size={15} />
          </button>
        )}
        <button className="titlebar__button" onClick={() => void attempt(appWindow.minimize)} title="Minimise" aria-label="Minimise">
          <Minus size={15} />
        </button>
        {!floating && (
          <button className="titlebar__button" onClick={() => void toggleMaximize()} title={maximized ? "Restore" : "Maximise"} aria-label={maximized ? "Restore" : "Maximise"}>
            {maximized ? <Copy size={13} /> : <Square size={13} />}
          </button>
        )}
        <button className="titlebar__button titlebar__button--close" onClick={() => void close()} title="Close" aria-label="Close">
          <X size={16} />
        </button>
      </div>
    </header>
  );
}
