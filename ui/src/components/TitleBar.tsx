import { Copy, Minus, PictureInPicture2, Search, Square, X } from "lucide-react";
import type { MouseEvent } from "react";
import { appWindow } from "../ipc/window";
import { useFloating } from "../stores/floating";
import { useNav } from "../stores/nav";
import { attempt } from "../stores/notices";
import { useWindowMaximized } from "../lib/useWindowMaximized";

export function TitleBar() {
  const floating = useFloating((s) => s.active);
  const leave = useFloating((s) => s.leave);
  const openSearch = useNav((s) => s.setSearchOpen);
  const [maximized, refreshMaximized] = useWindowMaximized();

  const onDragStart = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1) return;
    if ((event.target as HTMLElement).closest("button, input, a")) return;
    void attempt(appWindow.startDragging);
  };
  const toggleMaximize = async () => {
    await attempt(appWindow.toggleMaximize);
    refreshMaximized();
  };
  const onDoubleClick = (event: MouseEvent) => {
    if ((event.target as HTMLElement).closest("button, input, a")) return;
    if (!floating) void toggleMaximize();
  };

  return (
    <header className="titlebar" onMouseDown={onDragStart} onDoubleClick={onDoubleClick}>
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
        <button className="titlebar__button titlebar__button--close" onClick={() => void attempt(appWindow.close)} title="Close" aria-label="Close">
          <X size={16} />
        </button>
      </div>
    </header>
  );
}
