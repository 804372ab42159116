// Window commands of the shell, granted for window "main". Every size and position is in logical
// pixels and travels flat: set_size and set_min_size take { width, height }, set_position takes
// { x, y }, set_decorations and set_always_on_top take { value }; the queries answer the same
// shapes, and current_monitor answers { name, position, size, workArea: { position, size },
// scaleFactor } or null.
import { invoke } from "./client";

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
}

export interface Monitor {
  name: string | null;
  size: Size;
  position: Position;
  workArea: { position: Position; size: Size };
  scaleFactor: number;
}

const call = <T>(command: string, args: Record<string, unknown> = {}) => invoke<T>(`plugin:window|${command}`, args);

export const appWindow = {
  startDragging: () => call<null>("start_dragging"),
  toggleMaximize: () => call<null>("toggle_maximize"),
  maximize: () => call<null>("maximize"),
  unmaximize: () => call<null>("unmaximize"),
  minimize: () => call<null>("minimize"),
  close: () => call<null>("close"),
  setSize: (size: Size) => call<null>("set_size", { ...size }),
  setMinSize: (size: Size) => call<null>("set_min_size", { ...size }),
  setPosition: (position: Position) => call<null>("set_position", { ...position }),
  setDecorations: (value: boolean) => call<null>("set_decorations", { value }),
  setAlwaysOnTop: (value: boolean) => call<null>("set_always_on_top", { value }),
  setFocus: () => call<null>("set_focus"),
  innerSize: () => call<Size>("inner_size"),
  outerPosition: () => call<Position>("outer_position"),
  isMaximized: () => call<boolean>("is_maximized"),
  isDecorated: () => call<boolean>("is_decorated"),
  isAlwaysOnTop: () => call<boolean>("is_always_on_top"),
  currentMonitor: () => call<Monitor | null>("current_monitor"),
};

export type AppWindow = typeof appWindow;
