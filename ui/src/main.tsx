import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@fontsource-variable/inter/wght.css";
import "@fontsource-variable/inter/wght-italic.css";
import "./styles/app.css";

async function start() {
  // In a plain browser during development there is no shell: stand in for it.
  if (import.meta.env.DEV && !window.__TESSAVOL__) await import("./ipc/mock");
  const { App } = await import("./App");
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

void start();
