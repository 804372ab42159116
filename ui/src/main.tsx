import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@fontsource-variable/inter/wght.css";
import "@fontsource-variable/inter/wght-italic.css";
import "./styles/app.css";

async function start() {
  // In a plain browser there is no shell: stand in for it, during development and in the
  // start-up benchmark's reference build (`vite build --mode reference`), never in the program.
  if ((import.meta.env.DEV || import.meta.env.MODE === "reference") && !window.__TESSAVOL__) await import("./ipc/mock");
  const { App } = await import("./App");
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

void start();
