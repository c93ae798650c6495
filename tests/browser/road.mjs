// The planner's road, end to end, in Debian's headless chromium against quorvia-host on its demo
// project, every step a user's click or keystroke (no test hook): the main palette opened from the
// Window menu; a two-polygon RFC 7946 GeoJSON chosen in the host's file chooser from the page's
// import screen, mapped to the proposed zones and imported (positions checked against ogr2ogr
// -t_srs EPSG:3844 of the same file within 1 mm, read from the working store); a zone picked in the
// floor plan and given a code from the page's chooser, the map legend, the plan label and
// validation agreeing on it; the plan limit's locality typed in the page's attribute editor;
// validation run from the page; the hand-over opened from the Window menu, its folder chosen in the
// host's chooser, handed in with a derogation, and the archive found where the message says
// (`unzip -t` passes, `ogrinfo` opens its GeoPackage). Screenshots of each step go to the output folder.
//
// node road.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, chooseFolderInChooser, chooseFromWindowMenu, fillDerogation, findStore, getJson, jsonCommandAddress, launchBrowser, loadChromium,
  needTools, paletteIn, planLabels, runInTempFolder, sql, startHost, stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node road.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["ogr2ogr", "gdal-bin"], ["ogrinfo", "gdal-bin"], ["sqlite3", "sqlite3"], ["unzip", "unzip"]]);
const fixture = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "import", "zone-rfc7946.geojson");
mkdirSync(outDir, { recursive: true });

const M2 = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c03"; // the demo's mixed zone, ZF08

let shot = 0;
const screenshot = (page, name) => page.screenshot({ path: path.join(outDir, `road-${String(++shot).padStart(2, "0")}-${name}.png`) });

// Every vertex of `want` within a millimetre of one of `got`'s.
const near = (got, want) => want.every(([x, y]) => got.some(([u, v]) => Math.hypot(u - x, v - y) <= 0.001));

// The rings of a polygon in a GeoPackage geometry blob or plain well-known binary (2D, or with Z or
// M, ISO or extended codes).
function polygonRings(blob) {
  const envelope = [0, 32, 48, 48, 64];
  const wkb = blob.toString("latin1", 0, 2) === "GP" ? blob.subarray(8 + envelope[(blob[3] >> 1) & 7]) : blob;
  const little = wkb[0] === 1;
  const u32 = (at) => (little ? wkb.readUInt32LE(at) : wkb.readUInt32BE(at));
  const f64 = (at) => (little ? wkb.readDoubleLE(at) : wkb.readDoubleBE(at));
  const code = u32(1);
  const base = (code & 0xffff) % 1000;
  if (base !== 3) throw new Error(`not a polygon in the store: type ${code}`);
  const iso = Math.floor((code & 0xffff) / 1000);
  const dims = 2 + (code & 0x80000000 || iso === 1 || iso === 3 ? 1 : 0) + (code & 0x40000000 || iso === 2 || iso === 3 ? 1 : 0);
  const count = u32(5);
  const rings = [];
  let at = 9;
  for (let i = 0; i < count; ++i) {
    const n = u32(at);
    at += 4;
    const ring = [];
    for (let k = 0; k < n; ++k, at += 8 * dims) ring.push([f64(at), f64(at + 8)]);
    rings.push(ring);
  }
  return rings;
}

// The elements the host holds selected, over its JSON command interface.
async function selectedInHost() {
  const r = await fetch(jsonCommandAddress(), { method: "POST", body: JSON.stringify({ command: "API.GetSelectedElements", parameters: {} }) });
  const j = await r.json();
  return j.succeeded ? j.result.elements.map((e) => e.elementId.guid.toLowerCase()) : [];
}

// Clicks in the floor plan where `guid` is the smallest element under the pointer, until the host
// holds it selected (a further click at the same spot goes through larger elements there).
async function pickInPlan(shell, guid) {
  const spot = await shell.evaluate((g) => {
    const all = [...QVShell.model.elements.values()].filter((e) => e.b && e.t !== "Text");
    const me = all.find((e) => e.g.toLowerCase() === g);
    if (!me) return null;
    const area = (e) => (e.b[2] - e.b[0]) * (e.b[3] - e.b[1]);
    for (let i = 1; i < 20; ++i) for (let j = 1; j < 20; ++j) {
      const x = me.b[0] + (me.b[2] - me.b[0]) * i / 20, y = me.b[1] + (me.b[3] - me.b[1]) * j / 20;
      const under = all.filter((e) => e.b[0] <= x && x <= e.b[2] && e.b[1] <= y && y <= e.b[3]).sort((a, b) => area(a) - area(b));
      if (under.length && under[0] === me) return [x, y, under.length];
    }
    return [(me.b[0] + me.b[2]) / 2, (me.b[1] + me.b[3]) / 2, 8];
  }, guid);
  if (!spot) throw new Error(`no element ${guid} in the floor plan`);
  const [sx, sy] = await shell.evaluate(([mx, my]) => QVShell.view.toScreen(mx, my), spot);
  const box = await shell.locator("#plan").boundingBox();
  for (let k = 0; k <= spot[2]; ++k) {
    await shell.mouse.click(box.x + sx, box.y + sy);
    const got = await until("the host's selection", async () => {
      const s = await selectedInHost();
      return s.length ? s : null;
    }, 5000).catch(() => []);
    if (got.length === 1 && got[0] === guid) return true;
  }
  return false;
}

await runInTempFolder("qv-road-", async (work) => {
  const home = path.join(work, "acasa");
  const deliver = path.join(home, "predare");
  mkdirSync(deliver, { recursive: true });
  const file = path.join(home, "zone-rfc7946.geojson");
  copyFileSync(fixture, file);
  const dataRoot = path.join(work, "data");
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot, { env: { HOME: home } });
  try {
    const browser = await launchBrowser(chromium, chromiumPath);
    try {
      const shell = await browser.newPage({ viewport: { width: 1500, height: 950 }, locale: "ro-RO" });
      const errors = [];
      shell.on("pageerror", (e) => errors.push(`page error: ${e.message}`));
      await shell.goto(ui);
      await until("the floor plan", async () => Number(await shell.locator("#plan").getAttribute("data-drawn")) > 20, 30000);

      // ---- 1. the main palette, from the Window menu ----
      const opened = await chooseFromWindowMenu(shell, "Atribute Quorvia");
      check(opened.ok === true && opened.opened === true, "the Window menu opens the add-on's palette", JSON.stringify(opened));
      const frameOf = () => shell.frames().find((f) => f.url().includes("/pane/") && f.url().includes("surface=attributes"));
      const page = await until("the palette's page", async () => {
        const f = frameOf();
        return f && (await f.locator("#qv-nav").count().catch(() => 0)) === 1 && f;
      }, 30000);
      await screenshot(shell, "palette");
      // A screen of the page, by a click on its navigation (clicked again if a reload swallowed it).
      const go = async (route, ready) => until(`the screen ${route}`, async () => {
        const f = frameOf();
        if (!f) return false;
        if ((await f.locator("#qv-vedere").getAttribute("data-ruta").catch(() => null)) === route &&
            (await f.locator(ready).count().catch(() => 0)) > 0) return f;
        await f.locator(`#qv-nav a[data-ruta="${route}"]`).click({ timeout: 2000 }).catch(() => {});
        return false;
      }, 30000);

      // ---- 2. the GeoJSON, chosen in the host's file chooser, through the wizard ----
      let frame = await go("#/wizard/import", "#qv-import-alege");
      await frame.locator("#qv-import-alege").click();
      const chooser = shell.locator("#chooser .dialog.chooser");
      const shown = async () => (await chooser.count()) === 1 && chooser.isVisible();
      await until("the host's file chooser", shown, 30000);
      const pathField = chooser.locator(".pathrow input");
      const row = (name) => chooser.locator(".tree .row", { has: shell.locator(`span:text-is("${name}")`) });
      const listed = await until("the home folder listed", async () => (await pathField.inputValue()) === home &&
        (await row("predare").count()) === 1, 20000).then(() => true).catch(() => false);
      check(listed, "the chooser opens at the user's home folder");
      // The import's own filters name GeoPackage and DXF; the user shows all files to see the GeoJSON.
      if ((await row("zone-rfc7946.geojson").count()) === 0) await chooser.locator("select").selectOption({ label: "Toate fișierele (*)" });
      await until("the GeoJSON file listed", async () => (await row("zone-rfc7946.geojson").count()) === 1, 10000);
      await row("zone-rfc7946.geojson").click();
      check((await pathField.inputValue()) === file, "a click on the file puts its path in the chooser's field");
      await screenshot(shell, "chooser-file");
      await chooser.locator(".buttons button", { hasText: /^OK$/ }).click();
      await until("the chooser gone", async () => !(await shown()));
      frame = frameOf();
      await until("the chosen path in the page", async () => (await frame.locator("#qv-import-cale").inputValue()) === file);
      const source = frame.locator('#qv-import-straturi tr[data-sursa="zone-rfc7946"]');
      await until("the file's layer", async () => (await source.count()) === 1, 20000);
      const system = await source.locator("td[data-sistem]").innerText();
      check(/EPSG:4326/.test(system), "the file's layer is read as WGS 84", system);
      await until("the plan's layers among the targets", async () => (await frame.locator('#qv-import-straturi[data-gata="true"]').count()) > 0, 20000);
      await frame.selectOption('#qv-import-straturi select[data-sursa="zone-rfc7946"]', "ZFPropusa");
      const storeBefore = await getJson(ui + "plan/model");
      await frame.click("#qv-import-ruleaza");
      const created = frame.locator('#qv-import-raport dd[data-total="created"]');
      await until("the import's report", async () => (await created.count()) > 0 || (await frame.locator("#qv-import-raport .eroare").count()) > 0, 60000);
      const report = await frame.locator("#qv-import-raport").innerText();
      check((await created.count()) === 1 && (await created.innerText()) === "2", "the import says both zones were created", report);
      await screenshot(shell, "imported");

      // Where they landed, read from the working store, against ogr2ogr of the same file.
      const reference = path.join(work, "zone-3844.geojson");
      execFileSync("ogr2ogr", ["-f", "GeoJSON", "-t_srs", "EPSG:3844", "-lco", "COORDINATE_PRECISION=6", reference, file]);
      const want = JSON.parse(readFileSync(reference, "utf8")).features.map((f) => f.geometry.coordinates[0]);
      const store = findStore(dataRoot);
      const readStore = () => sql(store, "SELECT hex(f.geom) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) " +
        "WHERE l.name = 'ZFPropusa' AND f.state = 'active' AND f.geom IS NOT NULL").split("\n").filter(Boolean)
        .map((h) => polygonRings(Buffer.from(h, "hex"))[0]);
      const stored = await until("the imported zones in the store", async () => {
        const rings = readStore();
        return want.every((w) => rings.some((g) => near(g, w))) && rings;
      }, 30000).catch(() => readStore());
      check(want.length === 2 && want.every((w) => stored.some((g) => g.length === w.length && near(g, w))),
        "both zones in the working store (work.gpkg) equal ogr2ogr -t_srs EPSG:3844 of the file within 1 mm", JSON.stringify({ want, stored }).slice(0, 600));
      const drawnCount = (await getJson(ui + "plan/model")).elements.length - storeBefore.elements.length;
      check(drawnCount >= 2, "the floor plan draws the imported zones", String(drawnCount));

      // ---- 3. a zone's code from the page's chooser; legend, plan label and validation agree ----
      const mixed = ((await planLabels(ui)).find((l) => l.code === "ZF08") || { guid: "" }).guid.toLowerCase();
      check(await pickInPlan(shell, mixed), "a click in the floor plan selects the mixed zone (ZF08)", JSON.stringify(await selectedInHost()));
      frame = await go("#/atribute", "#qv-cod");
      await frame.fill("#qv-cod-cauta", "verzi");
      await frame.selectOption("#qv-cod", "ZF14");
      await frame.click("#qv-aplica-cod");
      const relabelled = await until("the plan label of the new code", async () => {
        const l = await planLabels(ui);
        return l.find((x) => x.guid.toLowerCase() === mixed && x.code === "ZF14");
      }, 20000).catch(() => null);
      check(Boolean(relabelled), "the plan label (the shell's model) follows the chosen code", JSON.stringify(await planLabels(ui)));
      await screenshot(shell, "code-chosen");
      frame = await go("#/harta", "#qv-legenda");
      const onMap = await until("the map drawn with the new code", async () => {
        const f = frameOf();
        const d = await f.evaluate(() => window.qvHarta && window.qvHarta.randat() && window.qvHarta.desen()).catch(() => null);
        const me = d && d.find((x) => x.uuid === M2);
        return me && me.cheie === "ZF14" && me;
      }, 20000).catch(() => null);
      check(Boolean(onMap), "the map draws the zone under its new code");
      check((await frame.locator('#qv-legenda [data-simbol="ZF14"]').count()) === 1, "the map legend lists the new code",
        await frame.locator("#qv-legenda").innerText());
      await frame.locator("#qv-legenda").scrollIntoViewIfNeeded();
      await screenshot(shell, "legend");

      // The plan limit's locality and approval date, typed in the page's attribute editor after a click on the outline.
      // The plan's outline: the largest zone of the floor plan.
      const outline = await shell.evaluate(() => {
        const area = (e) => (e.b[2] - e.b[0]) * (e.b[3] - e.b[1]);
        return [...QVShell.model.elements.values()].filter((e) => e.b && /^zone$/i.test(e.t)).sort((a, b) => area(b) - area(a))[0].g.toLowerCase();
      });
      check(await pickInPlan(shell, outline), "clicks in the floor plan select the plan's outline", JSON.stringify(await selectedInHost()));
      frame = await go("#/atribute", "#qv-camp-SIRUTA");
      for (const [field, value] of [["Judet", "CJ"], ["UAT", "Cluj-Napoca"], ["SIRUTA", "54975"], ["Data_aprob", "2024-05-01"]])
        await frame.fill(`#qv-camp-${field}`, value);
      await frame.click("#qv-salveaza");
      await until("the locality saved", async () => (await frame.locator(".mesaj-camp .cod-eroare").count()) === 0 &&
        (await frame.locator("#qv-camp-SIRUTA").inputValue()) === "54975", 10000).catch(() => null);
      await screenshot(shell, "locality");

      // ---- 4. validation, run from the page ----
      frame = await go("#/validare", "#qv-ruleaza");
      await frame.click("#qv-ruleaza");
      await until("the validation's rows", async () => (await frame.locator("#qv-rezultate tbody tr").count()) > 0, 120000);
      const sizes = await frame.locator("#qv-rezultate-pagini select option").allTextContents();
      if (sizes.length) await frame.selectOption("#qv-rezultate-pagini select", sizes[sizes.length - 1]);
      const rows = await frame.locator("#qv-rezultate tbody tr").allInnerTexts();
      check(rows.length > 10, "validation lists its findings", String(rows.length));
      const unknown = rows.filter((r) => /nu este un cod|is not a known code|ZF14/.test(r) && !/Respectat/i.test(r));
      check(unknown.length === 0, "validation accepts the code chosen from the chooser", JSON.stringify(unknown));
      await screenshot(shell, "validation");

      // ---- 5. the hand-over, from the Window menu, with a derogation ----
      const handOver = await chooseFromWindowMenu(shell, "Pachetul de predare");
      check(handOver.ok === true && handOver.opened === true, "the Window menu opens the hand-over palette", JSON.stringify(handOver));
      const palette = paletteIn(shell, "Pachetul de predare");
      await until("the hand-over palette", async () => palette.isVisible());
      await palette.locator("button", { hasText: /^Alege\.\.\.$/ }).click();
      await chooseFolderInChooser(shell, deliver);
      await until("the hand-over's folder shown", async () => (await palette.textContent()).includes(`Unde: ${deliver}`));
      check(true, "the hand-over shows the folder chosen in the host's chooser");
      await screenshot(shell, "handover-folder");
      await palette.locator("button", { hasText: "Predă pachetul" }).click();
      await until("the validation's answer", async () => /Poți preda cu derogare|Gata/.test(await palette.textContent()), 120000);
      let archive = /Gata[^:]*: (\/\S+\.zip)/.exec(await palette.textContent());
      if (!archive) {
        const modal = await fillDerogation(shell, ui, palette);
        await screenshot(shell, "derogation");
        await modal.locator("button", { hasText: /^Predă cu derogare$/ }).click();
        // The folder was chosen already; should the host ask again, the same folder is chosen.
        archive = await until("the hand-over's answer", async () => {
          if (await chooser.isVisible().catch(() => false)) await chooseFolderInChooser(shell, deliver);
          return /Gata, cu derogare: (\/\S+\.zip)/.exec(await palette.textContent());
        }, 120000).catch(async (e) => { throw new Error(`${e.message}; the palette says: ${await palette.innerText()}`); });
      }
      const zip = archive[1];
      await palette.getByText("Gata, cu derogare", { exact: false }).scrollIntoViewIfNeeded().catch(() => {});
      await screenshot(shell, "handed-in");
      check(path.dirname(zip) === deliver && existsSync(zip), "the archive is where the message says", `${zip}; ${readdirSync(deliver)}`);
      let sound = false;
      try { execFileSync("unzip", ["-tq", zip]); sound = true; } catch { /* below */ }
      check(sound, "unzip -t finds the archive sound");
      const unpacked = path.join(work, "unpacked");
      execFileSync("unzip", ["-q", zip, "-d", unpacked]);
      const gpkgs = [];
      const walk = (d) => readdirSync(d, { withFileTypes: true }).forEach((e) =>
        e.isDirectory() ? walk(path.join(d, e.name)) : e.name.endsWith(".gpkg") && gpkgs.push(path.join(d, e.name)));
      walk(unpacked);
      let layers = "";
      try { layers = gpkgs.length ? execFileSync("ogrinfo", ["-ro", "-q", gpkgs[0]], { encoding: "utf8" }) : ""; } catch (e) { layers = String(e); }
      check(gpkgs.length === 1 && /ZFPropusa/.test(layers), "ogrinfo opens the archive's GeoPackage and finds the zones", `${gpkgs} ${layers}`.slice(0, 400));
      check(errors.length === 0, "the shell raised no page error", errors.join("; "));
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
