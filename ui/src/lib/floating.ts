// The floating writing mode: a small always-on-top window in the bottom-right corner of the
// work area, and back to exactly what the learner had before.
import type { AppWindow, Position, Size } from "../ipc/window";

export const FLOATING_SIZE = { width: 460, height: 420 };
export const FLOATING_MIN_SIZE = { width: 340, height: 280 };
export const MAIN_MIN_SIZE = { width: 880, height: 560 };
const CORNER_MARGIN = 24;

export interface RememberedWindow {
  size: Size;
  position: Position;
  maximized: boolean;
  decorated: boolean;
  alwaysOnTop: boolean;
}

type WindowCommands = Pick<
  AppWindow,
  | "innerSize"
  | "outerPosition"
  | "isMaximized"
  | "isDecorated"
  | "isAlwaysOnTop"
  | "unmaximize"
  | "maximize"
  | "setMinSize"
  | "setDecorations"
  | "setSize"
  | "setAlwaysOnTop"
  | "currentMonitor"
  | "setPosition"
  | "setFocus"
>;

export async function enterFloating(win: WindowCommands): Promise<RememberedWindow> {
  const remembered: RememberedWindow = {
    size: await win.innerSize(),
    position: await win.outerPosition(),
    maximized: await win.isMaximized(),
    decorated: await win.isDecorated(),
    alwaysOnTop: await win.isAlwaysOnTop(),
  };
  await win.unmaximize();
  await win.setMinSize(FLOATING_MIN_SIZE);
  await win.setDecorations(false);
  await win.setSize(FLOATING_SIZE);
  await win.setAlwaysOnTop(true);
  const monitor = await win.currentMonitor();
  if (monitor) {
    const margin = CORNER_MARGIN * monitor.scaleFactor;
    const { position, size } = monitor.workArea;
    await win.setPosition({
      x: Math.round(position.x + size.width - FLOATING_SIZE.width - margin),
      y: Math.round(position.y + size.height - FLOATING_SIZE.height - margin),
    });
  }
  await win.setFocus();
  return remembered;
}

export async function leaveFloating(win: WindowCommands, remembered: RememberedWindow): Promise<void> {
  await win.setAlwaysOnTop(remembered.alwaysOnTop);
  await win.setDecorations(remembered.decorated);
  await win.setMinSize(MAIN_MIN_SIZE);
  await win.setSize(remembered.size);
  await win.setPosition(remembered.position);
  if (remembered.maximized) await win.maximize();
  await win.setFocus();
}
