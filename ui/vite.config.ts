import { defineConfig } from "vite";

declare const process: { env: Record<string, string | undefined> };
import { viteSingleFile } from "vite-plugin-singlefile";

// The host serves the pane one file only: script and styles are inlined into index.html.
// QV_UI_OUT_DIR puts the page where the build tree wants it (beside the add-on's library).
export default defineConfig({
  base: "./",
  plugins: [viteSingleFile()],
  build: {
    outDir: process.env.QV_UI_OUT_DIR || "dist",
    emptyOutDir: true,
    target: "es2020",
    reportCompressedSize: false,
  },
});
