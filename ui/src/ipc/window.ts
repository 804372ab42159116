// Window commands of the shell, granted for window "main". Sizes and positions travel in the
// shell's tagged form: { Logical: { width, height } } or { Physical: { x, y } }; the queries answer
// physical pixels.
import { invoke } from "./client";

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface Monitor {
  name: string | null;
  size: PhysicalSize;
  position: PhysicalPosition;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

export type SizeValue = { Logical: PhysicalSize } | { Physical: PhysicalSize };
export type PositionValue = { Logical: PhysicalPosition } | { Physical: PhysicalPosition };

const label = "main";
const call = <T>(command: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${command}`, { label, ...args });

export const appWindow = {
  startDragging: () => call<null>("start_dragging"),
  toggleMaximize: () => call<null>("toggle_maximize"),
  maximize: () => call<null>("maximize"),
  unmaximize: () => call<null>("unmaximize"),
  minimize: () => call<null>("minimize"),
  close: () => call<null>("close"),
  setSize: (value: SizeValue) => call<null>("set_size", { value }),
  setMinSize: (value: SizeValue | null) => call<null>("set_min_size", { value }),
  setPosition: (value: PositionValue) => call<null>("set_position", { value }),
  setDecorations: (value: boolean) => call<null>("set_decorations", { value }),
  setAlwaysOnTop: (value: boolean) => call<null>("set_always_on_top", { value }),
  setFocus: () => call<null>("set_focus"),
  innerSize: () => call<PhysicalSize>("inner_size"),
  outerPosition: () => call<PhysicalPosition>("outer_position"),
  isMaximized: () => call<boolean>("is_maximized"),
  isDecorated: () => call<boolean>("is_decorated"),
  isAlwaysOnTop: () => call<boolean>("is_always_on_top"),
  currentMonitor: () => call<Monitor | null>("current_monitor"),
  scaleFactor: () => call<number>("scale_factor"),
};

export type AppWindow = typeof appWindow;
