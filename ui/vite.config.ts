import { readFileSync } from "node:fs";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The spell checker's Hunspell files are served at /dict/ both by the dev server and in the bundle,
// straight from the dictionary-en package, so nothing generated is committed.
const dictionaryFiles: Record<string, () => Buffer> = {
  "en.aff": () => readFileSync(new URL("./node_modules/dictionary-en/index.aff", import.meta.url)),
  "en.dic": () => readFileSync(new URL("./node_modules/dictionary-en/index.dic", import.meta.url)),
  "README.md": () => readFileSync(new URL("./src/spell/dictionary-readme.md", import.meta.url)),
};

function spellDictionary(): Plugin {
  return {
    name: "varnu-spell-dictionary",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = req.url?.startsWith("/dict/") ? req.url.slice(6) : undefined;
        const read = name ? dictionaryFiles[name] : undefined;
        if (!read) return next();
        res.setHeader("Content-Type", name!.endsWith(".md") ? "text/markdown" : "text/plain");
        res.end(read());
      });
    },
    generateBundle() {
      for (const [name, read] of Object.entries(dictionaryFiles)) {
        this.emitFile({ type: "asset", fileName: `dict/${name}`, source: read() });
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
  plugins: [react(), spellDictionary()],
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
