import { readdirSync, readFileSync } from "node:fs";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Data files served at fixed paths both by the dev server and in the bundle, straight from their
// packages, so nothing generated is committed: the spell checker's Hunspell files under /dict/, and
// the standard PDF fonts under /pdf-fonts/ (the reader draws PDFs that name a standard font
// without embedding it with these, and lays its selectable text out in the same font).
const PDF_FONTS = new URL("./node_modules/pdfjs-dist/standard_fonts/", import.meta.url);
const servedFiles: Record<string, () => Buffer> = {
  "dict/en.aff": () => readFileSync(new URL("./node_modules/dictionary-en/index.aff", import.meta.url)),
  "dict/en.dic": () => readFileSync(new URL("./node_modules/dictionary-en/index.dic", import.meta.url)),
  "dict/README.md": () => readFileSync(new URL("./src/spell/dictionary-readme.md", import.meta.url)),
  ...Object.fromEntries(
    readdirSync(PDF_FONTS)
      .filter((name) => /\.(pfb|ttf)$|^LICENSE/.test(name))
      .map((name) => [`pdf-fonts/${name}`, () => readFileSync(new URL(name, PDF_FONTS))]),
  ),
};

function servedDataFiles(): Plugin {
  return {
    name: "varnu-data-files",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.slice(1);
        const read = name ? servedFiles[name] : undefined;
        if (!read) return next();
        res.setHeader("Content-Type", name!.endsWith(".md") ? "text/markdown" : /^dict\//.test(name!) ? "text/plain" : "application/octet-stream");
        res.end(read());
      });
    },
    generateBundle() {
      for (const [name, read] of Object.entries(servedFiles)) {
        this.emitFile({ type: "asset", fileName: name, source: read() });
      }
    },
  };
}

function vendorChunk(id: string): string | undefined {
  if (!id.includes("node_modules")) return undefined;
  // React itself goes in its own chunk; otherwise it would be pulled into the editor's chunk,
  // which the first screen would then have to load.
  if (/node_modules\/(react|react-dom|scheduler|use-sync-external-store|zustand)\//.test(id)) return "react";
  if (id.includes("lucide-react")) return "icons";
  if (id.includes("pdfjs-dist")) return "pdf";
  if (id.includes("@tiptap") || id.includes("prosemirror") || id.includes("orderedmap") ||
      id.includes("rope-sequence") || id.includes("w3c-keyname") || id.includes("linkifyjs")) {
    return "editor";
  }
  return undefined;
}

export default defineConfig({
  base: "/",
  plugins: [react(), servedDataFiles()],
  build: {
    outDir: "dist",
    target: "es2022",
    chunkSizeWarningLimit: 1600,
    rollupOptions: { output: { manualChunks: vendorChunk } },
  },
  worker: { format: "es" },
  test: {
    include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"],
    environment: "node",
  },
});
