// The host's file chooser in the shell, in Debian's headless chromium, as a planner meets it (no
// test hook answers it): the import palette opened from its menu item, "Alege fișierul..." clicked,
// the chooser shown over the shell at the user's home folder; its filter hides the text file until
// "Toate fișierele" is chosen; a click on the folder and one on the GeoPackage (made by ogr2ogr),
// OK, and the palette reads the file chosen. Then the chooser opens again where the last choice
// was and Renunță leaves the palette as it was. Last, the page's import screen: its "Alege
// fișierul..." button opens the same chooser while the page waits, and the chosen path lands in
// the typed-path field and is read. The folder chooser of the export palette's DXF button lists
// folders only, and the export writes where it was pointed; the hand-over attaches a PDF chosen
// through its PDF filter and shows the output folder chosen (the demo plan named after its locality
// first, as the export needs, through the shared set-up of the other tests). Screenshots of the chooser go to the output folder.
//
// node chooser.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

import { addOnCommandWithCurl, check, jsonCommandAddress, loadChromium, nameDemoPlan, needTools, runInTempFolder, startHost, state,
  stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node chooser.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["ogr2ogr", "gdal-bin"]]);

// A GeoPackage of one zone layer near the demo plan's survey point (Stereo 70).
function makeGeoPackage(folder) {
  const [E, N] = [588000, 326000];
  const geojson = path.join(folder, "zone.geojson");
  writeFileSync(geojson, JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: { Cod_ZF: "ALS1" },
    geometry: { type: "Polygon", coordinates: [[[E, N], [E + 20, N], [E + 20, N + 20], [E, N + 20], [E, N]]] } }] }));
  const gpkg = path.join(folder, "zone-alese.gpkg");
  execFileSync("ogr2ogr", ["-f", "GPKG", "-a_srs", "EPSG:3844", "-nln", "ZFAleasa", gpkg, geojson]);
  return gpkg;
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-chooser-", async (work) => {
  // The user's home folder, where the chooser first opens: a folder of plans and an unrelated file.
  const home = path.join(work, "acasa");
  const plans = path.join(home, "Planuri");
  mkdirSync(path.join(plans, "vechi"), { recursive: true });
  const gpkg = makeGeoPackage(plans);
  writeFileSync(path.join(plans, "note.txt"), "nu e un plan\n");
  writeFileSync(path.join(home, "note.txt"), "nici asta\n");
  writeFileSync(path.join(home, "aviz.pdf"), "%PDF-1.4\n%%EOF\n");
  const { child, ui } = await startHost(hostProgram, addOnLibrary, path.join(work, "data"), { env: { HOME: home } });
  try {
    // The export writes a plan placed in its locality.
    await nameDemoPlan(ui, child, { Judet: "CJ", UAT: "Cluj-Napoca", SIRUTA: "54975", Data_aprob: "2024-05-01" });
    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
    try {
      const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
      page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
      await page.goto(ui);
      const chooser = page.locator("#chooser .dialog.chooser");
      const rows = chooser.locator(".tree .row");
      const row = (name) => chooser.locator(".tree .row", { has: page.locator(`span:text-is("${name}")`) });
      const names = async () => (await rows.allTextContents()).map((t) => t.trim());
      const pathField = chooser.locator(".pathrow input");
      const shown = async () => (await chooser.count()) === 1 && chooser.isVisible();

      // ---- the import palette ----
      await until("the add-on's menus", async () => (await page.locator("#menus button", { hasText: "Import fisier..." }).count()) === 1);
      await page.locator("#menus button", { hasText: "Import fisier..." }).click();
      const palette = page.locator("section.win", { has: page.locator("h2", { hasText: "Import fișier" }) });
      await until("the import palette", async () => (await palette.count()) === 1 && palette.isVisible());
      await palette.locator("button", { hasText: "Alege fișierul..." }).click();
      await until("the chooser over the shell", shown);
      check((await chooser.locator("h2").textContent()) === "Alege un fișier", "the chooser says what it asks for");
      await until("the home folder listed", async () => (await pathField.inputValue()) === home && (await names()).includes("Planuri"));
      check(true, "the chooser opens at the user's home folder");
      const tree = await names();
      check(tree.indexOf("acasa") > tree.indexOf(path.basename(work)) && tree[0] === "/",
        "the folder tree shows the home folder under its parents from the root", JSON.stringify(tree));

      await row("Planuri").click();
      await until("the plans folder listed", async () => (await pathField.inputValue()) === plans && (await names()).includes("vechi"));
      const filtered = await names();
      check(filtered.includes("zone-alese.gpkg") && !filtered.includes("note.txt"),
        "the import filter shows the GeoPackage and hides the text file", JSON.stringify(filtered));
      const filter = chooser.locator("select");
      const options = await filter.locator("option").allTextContents();
      check(options[0] === "Planuri si parcele (*.gpkg, *.dxf)" && options[options.length - 1] === "Toate fișierele (*)",
        "the filters are the import's, then all files", JSON.stringify(options));
      await filter.selectOption({ label: "Toate fișierele (*)" });
      check((await names()).includes("note.txt"), "all files shows the text file too");
      await filter.selectOption({ index: 0 });
      await row("zone-alese.gpkg").click();
      check((await pathField.inputValue()) === gpkg, "a click on the file puts its path in the field");
      await chooser.screenshot({ path: path.join(outDir, "chooser-fisier.png") });
      await page.screenshot({ path: path.join(outDir, "chooser-fereastra.png") });
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the chooser gone", async () => !(await shown()));
      await until("the chosen file in the palette", async () => (await palette.textContent()).includes(gpkg));
      check(true, "the palette shows the chosen file");
      await until("the file's layer in the palette", async () => (await palette.textContent()).includes("ZFAleasa"));
      check(true, "the palette read the chosen file's layer");

      // ---- Cancel: the chooser opens at the last choice and leaves the palette as it was ----
      await palette.locator("button", { hasText: "Alege fișierul..." }).click();
      await until("the chooser again", shown);
      await until("the last folder listed", async () => (await pathField.inputValue()) === plans && (await names()).includes("vechi"));
      check(true, "the chooser opens again in the folder of the last choice");
      await chooser.locator("button", { hasText: "Renunță" }).click();
      await until("the chooser gone after Renunță", async () => !(await shown()));
      check((await palette.textContent()).includes(gpkg) && (await palette.textContent()).includes("ZFAleasa"),
        "after Renunță the palette keeps the file it had");

      // Keys: a typed folder and Enter opens it; a typed path that is no file is refused and the
      // chooser stays open; Delete does not reach the plan's selection behind it; Esc cancels.
      const model = async () => (await fetch(ui + "plan/model")).json();
      const before = await model();
      await fetch(ui + "plan/select", { method: "POST", body: JSON.stringify({ guids: [before.elements[0].g], add: false }) });
      await palette.locator("button", { hasText: "Alege fișierul..." }).click();
      await until("the chooser a third time", shown);
      await pathField.fill(path.join(plans, "vechi"));
      await pathField.press("Enter");
      await until("the typed folder open", async () => (await names()).includes("vechi") &&
        (await chooser.locator(".tree .row.current").textContent()).trim() === "vechi");
      check(true, "a typed folder and Enter opens it in the tree");
      await pathField.fill(path.join(plans, "lipsa.gpkg"));
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the chooser's message", async () => (await chooser.locator(".message").textContent()).includes("Nu există fișierul"));
      check(await shown(), "a missing file leaves the chooser open and says so");
      await row("vechi").click();
      await page.keyboard.press("Delete");
      await pathField.press("Escape");
      await until("the chooser gone after Esc", async () => !(await shown()));
      check((await model()).elements.length === before.elements.length, "Delete in the chooser deletes nothing in the plan");

      // ---- the folder chooser: the export palette's DXF button ----
      await page.locator("#menus button", { hasText: "Export..." }).click();
      const exportPalette = page.locator("section.win", { has: page.locator("h2", { hasText: /^Export$/ }) });
      await until("the export palette", async () => (await exportPalette.count()) === 1 && exportPalette.isVisible());
      await exportPalette.getByText("Tot planul", { exact: true }).click();
      await exportPalette.locator("button", { hasText: /^DXF$/ }).click();
      await until("the folder chooser", shown).catch(async (e) => {
        console.log(`# the export palette: ${await exportPalette.textContent()}`);
        throw e;
      });
      check((await chooser.locator("h2").textContent()) === "Alege un dosar", "the folder chooser says what it asks for");
      await until("the last folder listed for the export", async () => (await pathField.inputValue()) === plans);
      check(!(await names()).includes("zone-alese.gpkg") && !(await chooser.locator("select").isVisible()),
        "the folder chooser lists folders only and has no filter");
      await row("vechi").click();
      await until("the output folder open", async () => (await pathField.inputValue()) === path.join(plans, "vechi"));
      await chooser.screenshot({ path: path.join(outDir, "chooser-dosar.png") });
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the folder chooser gone", async () => !(await shown()));
      const saved = await until("the export's message", async () => {
        const m = /Salvat în (\S+\.dxf)/.exec(await exportPalette.textContent());
        return m && m[1];
      }, 60000).catch(() => "");
      check(path.dirname(saved) === path.join(plans, "vechi") && existsSync(saved),
        "the export writes its DXF in the chosen folder and says where", saved);

      // ---- the hand-over: a PDF attached, then the output folder ----
      const blocked = addOnCommandWithCurl(jsonCommandAddress(), "PredarePachet");
      check(blocked.ok === false && blocked.error.code === "E_BLOCKED", "the hand-over opens for the demo plan", JSON.stringify(blocked));
      const handOver = page.locator("section.win", { has: page.locator("h2", { hasText: "Pachetul de predare" }) });
      await until("the hand-over palette", async () => (await handOver.count()) === 1 && handOver.isVisible());
      const title = handOver.locator("input[type=text], input:not([type])").first();
      await title.fill("Aviz de mediu");
      await title.press("Tab");
      await until("the typed title in the host", async () => (await state(ui)).windows.some((w) =>
        w.title === "Pachetul de predare" && JSON.stringify(w.items).includes("Aviz de mediu")));
      await handOver.locator("button", { hasText: "Adaugă..." }).click();
      await until("the chooser for the attachment", shown);
      check((await chooser.locator("select option").allTextContents())[0] === "PDF (*.pdf)", "the attachment's chooser takes PDF files");
      await row("acasa").click();
      await until("the home folder for the attachment", async () => (await names()).includes("aviz.pdf"));
      check(!(await names()).includes("note.txt"), "the PDF filter hides the text file");
      await row("aviz.pdf").click();
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the chooser gone after the attachment", async () => !(await shown()));
      await until("the attachment's message", async () => (await handOver.textContent()).includes("Adăugat în 2. Piese scrise: Aviz de mediu"));
      check(true, "the hand-over attaches the chosen PDF and says so");
      await handOver.locator("button", { hasText: /^Alege\.\.\.$/ }).click();
      await until("the folder chooser of the hand-over", shown);
      await until("the attachment's folder listed", async () => (await pathField.inputValue()) === home && (await names()).includes("Planuri"));
      await row("Planuri").click();
      await until("the plans folder for the hand-over", async () => (await names()).includes("vechi"));
      await row("vechi").click();
      await until("the hand-over's folder open", async () => (await pathField.inputValue()) === path.join(plans, "vechi"));
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the chooser gone after the hand-over's folder", async () => !(await shown()));
      await until("the hand-over's folder shown", async () => (await handOver.textContent()).includes(`Unde: ${path.join(plans, "vechi")}`));
      check(true, "the hand-over shows the folder chosen");

      // ---- the page's import screen ----
      await page.locator("#menutitle-window").click();
      await page.locator("#menu-window button", { hasText: "Atribute Quorvia" }).click();
      const frameOf = () => page.frames().find((f) => f.url().includes("/pane/") && f.url().includes("surface=attributes"));
      // The palette's page loads again when the palette opens: the click on Import is made on the
      // page that stays (again, as a user would, when a reload swallowed it).
      const frame = await until("the import screen", async () => {
        const f = frameOf();
        if (!f) return false;
        if ((await f.locator("#qv-import-alege").count().catch(() => 0)) === 1) return f;
        await f.locator("#qv-nav a", { hasText: /^Import$/ }).click({ timeout: 2000 }).catch(() => {});
        return false;
      }, 30000);
      check((await frame.locator("#qv-import-cale").count()) === 1, "the typed path stays beside the choose button");
      await frame.locator("#qv-import-alege").click();
      await until("the chooser over the page", shown);
      await row("Planuri").click();
      await until("the plans folder listed for the page", async () => (await pathField.inputValue()) === plans &&
        (await names()).includes("zone-alese.gpkg"));
      await row("zone-alese.gpkg").click();
      await chooser.screenshot({ path: path.join(outDir, "chooser-pagina.png") });
      await chooser.locator("button", { hasText: /^OK$/ }).click();
      await until("the chooser gone for the page", async () => !(await shown()));
      await until("the chosen path in the page's field", async () => (await frame.locator("#qv-import-cale").inputValue()) === gpkg);
      check(true, "the page's field holds the chosen path");
      await until("the page read the file", async () => (await frame.locator("#qv-import-zona").textContent()).includes("ZFAleasa"));
      check(true, "the page read the chosen file's layer");
      await page.screenshot({ path: path.join(outDir, "chooser-pagina-import.png") });
      // Renunță from the page: nothing changes there.
      await frame.locator("#qv-import-alege").click();
      await until("the chooser over the page again", shown);
      await chooser.locator("button", { hasText: "Renunță" }).click();
      await until("the chooser gone", async () => !(await shown()));
      await until("the page's button back", async () => frame.locator("#qv-import-alege").isEnabled());
      check((await frame.locator("#qv-import-cale").inputValue()) === gpkg &&
        (await frame.locator("#qv-import-zona .eroare").count()) === 0, "after Renunță the page keeps its path and shows no error");
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
