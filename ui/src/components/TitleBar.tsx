import { Copy, Minus, PictureInPicture2, Search, Square, X } from "lucide-react";
import type { MouseEvent } from "react";
import { useT } from "../i18n";
import { appWindow } from "../ipc/window";
import { AccountButton } from "../screens/account/AccountButton";
import { useFloating } from "../stores/floating";
import { useNav } from "../stores/nav";
import { attempt } from "../stores/notices";
import { closeWindow } from "../lib/closeWindow";
import { useWindowMaximized } from "../lib/useWindowMaximized";

export function TitleBar() {
  const { t } = useT();
  const floating = useFloating((s) => s.active);
  const leave = useFloating((s) => s.leave);
  const openSearch = useNav((s) => s.setSearchOpen);
  const [maximized, refreshMaximized] = useWindowMaximized();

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
        <button className="titlebar__search" onClick={() => openSearch(true)} title={t("titlebar.search")}>
          <Search size={14} />
          <span>{t("titlebar.searchText")}</span>
          <kbd>Ctrl K</kbd>
        </button>
      )}
      {!floating && <AccountButton />}
      <div className="titlebar__controls">
        {floating && (
          <button className="titlebar__button" onClick={() => void leave()} title={t("titlebar.leaveFloating")} aria-label={t("titlebar.leaveFloating")}>
            <PictureInPicture2 size={15} />
          </button>
        )}
        <button className="titlebar__button" onClick={() => void attempt(appWindow.minimize)} title={t("titlebar.minimise")} aria-label={t("titlebar.minimise")}>
          <Minus size={15} />
        </button>
        {!floating && (
          <button className="titlebar__button" onClick={() => void toggleMaximize()} title={maximized ? t("titlebar.restore") : t("titlebar.maximise")} aria-label={maximized ? t("titlebar.restore") : t("titlebar.maximise")}>
            {maximized ? <Copy size={13} /> : <Square size={13} />}
          </button>
        )}
        <button className="titlebar__button titlebar__button--close" onClick={() => void closeWindow()} title={t("common.close")} aria-label={t("common.close")}>
          <X size={16} />
        </button>
      </div>
    </header>
  );
}
