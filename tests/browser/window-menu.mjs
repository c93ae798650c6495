// The host's Window menu and the two palettes that write files, in Debian's headless chromium
// against quorvia-host on its demo project, clicked as a planner does: the menu lists the add-on's
// palettes by their titles and only those this build opens; the export palette and the hand-over
// palette open from it; every export and hand-over ends with a message in its palette, the reason
// when nothing was written (no locality, a cancelled folder choice, blockers) and where the file
// went when it was written (the file is there, `unzip -t` passes on the archive).
// Screenshots of each step go to the output folder.
//
// Folders are chosen and choices cancelled in the host's chooser window, as the user does.
//
// node window-menu.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync } from "node:fs";
import path from "node:path";

import { check, chooseFolderInChooser, chooseFromWindowMenu, fillDerogation, findItem, launchBrowser, loadChromium, needTools, paletteIn, runInTempFolder,
  startHost, state, stopHost, until, windowMenu } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node window-menu.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["unzip", "unzip"]]);
mkdirSync(outDir, { recursive: true });

// The palettes this build opens, in the order the add-on registers them.
const kPalettes = ["Atribute Quorvia", "Unelte Quorvia", "Quorvia", "Export", "Import fișier", "Ce nu merge?",
  "Pachetul de predare"];

let shot = 0;
const screenshot = (page, name) => page.screenshot({ path: path.join(outDir, `window-menu-${String(++shot).padStart(2, "0")}-${name}.png`) });

// The host's folder chooser opens over the shell; the user cancels it with its "Renunță" button.
// Waits until `done` holds.
async function cancelTheChooser(page, done) {
  const chooser = page.locator("#chooser .dialog.chooser");
  await until("the host's folder chooser", async () => (await chooser.count()) === 1 && chooser.isVisible(), 30000);
  await chooser.locator(".buttons button", { hasText: "Renunță" }).click();
  await until("the cancelled choice's message", done, 30000);
}

// The plan's locality, set in the plan limit's attributes through the main palette's page (as its
// attribute editor does): the palette opened from the Window menu, then the page's own route.
async function setLocality(page, ui, attributes) {
  const reply = await chooseFromWindowMenu(page, "Atribute Quorvia");
  check(reply.ok === true && reply.opened === true, "the Window menu opens the main palette", JSON.stringify(reply));
  const pane = await until("the main palette's page", async () => {
    for (const w of (await state(ui)).windows) {
      if (w.title !== "Atribute Quorvia") continue;
      const item = findItem(w, (i) => Boolean(i.page));
      if (item) return { window: w.refId, item: item.id };
    }
    return null;
  });
  return until("the plan's locality", async () => {
    const r = await fetch(`${ui}pane/${pane.window}/${pane.item}/call/setAttributes`,
      { method: "POST", body: JSON.stringify({ featureUuid: "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c04", attributes }) });
    const answer = JSON.parse(await r.text());
    return answer.ok === true && answer;
  });
}


await runInTempFolder("qv-window-menu-", async (work) => {
  const dataRoot = path.join(work, "data");
  const exportDir = path.join(work, "export");
  const deliver = path.join(work, "predare");
  mkdirSync(exportDir);
  mkdirSync(deliver);
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const browser = await launchBrowser(chromium, chromiumPath);
    try {
      const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
      page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
      await page.goto(ui);

      // The menu: titles only, no class names or numbers, nothing this build cannot open.
      const entries = await until("the add-on's palettes in the Window menu", async () => {
        const e = await windowMenu(page);
        return e.length >= kPalettes.length && e;
      });
      check(JSON.stringify(entries) === JSON.stringify(kPalettes), "the Window menu lists the palettes this build opens, by title",
        JSON.stringify(entries));
      check(!entries.some((t) => /Dialog|Fereastra|^Paleta \d|^QV/.test(t)), "no class name or number in the Window menu");
      await screenshot(page, "menu");

      // Export, from the Window menu: without a locality it says why nothing is written.
      const opened = await chooseFromWindowMenu(page, "Export");
      check(opened.ok === true && opened.opened === true, "the Window menu opens the export palette", JSON.stringify(opened));
      const exportPalette = paletteIn(page, "Export");
      await until("the export palette", async () => exportPalette.isVisible());
      await exportPalette.locator("button", { hasText: "GPKG" }).click();
      await until("the export's answer", async () => (await exportPalette.textContent()).includes("Planul n-are localitate"));
      check(true, "an export without a locality says why and where to set it");
      await screenshot(page, "export-no-locality");

      await setLocality(page, ui, { Judet: "CJ", UAT: "Cluj-Napoca", SIRUTA: "54975", Data_aprob: "2024-05-01" });

      // A cancelled folder choice writes nothing and says so.
      await exportPalette.locator("button", { hasText: "GPKG" }).click();
      await cancelTheChooser(page, async () => (await exportPalette.textContent()).includes("Nu am scris nimic: n-ai ales folderul."));
      check(readdirSync(exportDir).length === 0, "a cancelled export writes nothing", readdirSync(exportDir).join(" "));
      await screenshot(page, "export-cancelled");

      // A chosen folder: both formats say where they went, and the file is there.
      for (const [button, extension] of [["GPKG", ".gpkg"], ["DXF", ".dxf"]]) {
        await exportPalette.locator("button", { hasText: button }).click();
        await chooseFolderInChooser(page, exportDir);
        const saved = await until(`the ${button} export's answer`, async () => {
          const m = /Salvat în (\S+)/.exec(await exportPalette.textContent());
          return m && m[1].endsWith(extension) && m[1];
        }, 60000);
        check(path.dirname(saved) === exportDir && existsSync(saved), `${button}: "Salvat în" names the file written`, saved);
      }
      await screenshot(page, "export-saved");

      // The hand-over palette, from the Window menu.
      const handOver = await chooseFromWindowMenu(page, "Pachetul de predare");
      check(handOver.ok === true && handOver.opened === true, "the Window menu opens the hand-over palette", JSON.stringify(handOver));
      const palette = paletteIn(page, "Pachetul de predare");
      await until("the hand-over palette", async () => palette.isVisible());
      const listed = (await state(ui)).palettes.find((p) => p.title === "Pachetul de predare");
      check(listed && listed.visible, "the host shows the hand-over palette as open");
      check((await palette.textContent()).includes("Cluj-Napoca"), "the palette names the plan's locality");
      await screenshot(page, "predare-open");

      // "Predă pachetul": the demo plan is validated and its blockers stop the plain hand-over.
      await palette.locator("button", { hasText: "Predă pachetul" }).click();
      await until("the validation's answer", async () => (await palette.textContent()).includes("Poți preda cu derogare"), 120000);
      check(readdirSync(deliver).length === 0, "the blocked hand-over writes nothing and says why");
      await screenshot(page, "predare-blocked");

      // "Predă cu derogare...": the dialog, then the folder chooser.
      const derogate = async () => {
        const modal = await fillDerogation(page, ui, palette);
        await modal.locator("button", { hasText: /^Predă cu derogare$/ }).click();
      };
      await derogate();
      await cancelTheChooser(page, async () => (await palette.textContent()).includes("Nu am scris nimic: n-ai ales folderul."));
      check(readdirSync(deliver).length === 0, "a derogation whose folder choice is cancelled writes nothing and says so");
      await screenshot(page, "predare-cancelled");

      await derogate();
      await chooseFolderInChooser(page, deliver);
      const archive = await until("the hand-over's answer", async () => {
        const m = /Gata, cu derogare: (\/\S+\.zip)/.exec(await palette.textContent());
        return m && m[1];
      }, 120000);
      check(path.dirname(archive) === deliver && existsSync(archive), "the palette says where the archive was written", archive);
      let sound = false;
      try { execFileSync("unzip", ["-tq", archive]); sound = true; } catch { /* below */ }
      check(sound, "unzip -t finds the archive sound");
      await screenshot(page, "predare-written");
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
