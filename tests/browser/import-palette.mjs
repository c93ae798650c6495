// The native import palette in quorvia-host as a user meets it, over the host's user-interface
// requests (no browser page is needed): the palette opened from its menu item, a file chosen with
// "Alege fișierul..." (the host's file chooser answered by its "pick-file" test hook), "Adu în
// plan" pressed and the palette's report line read from the window's state. Two files made with
// ogr2ogr near the demo plan: a GeoPackage in WGS 84 whose layer ZFPropusa the import maps and
// reprojects to Stereo 70, and a DXF drawing in Stereo 70 whose parcels come in as context. What
// arrived is read with sqlite3 from the project's work.gpkg, as the product wrote it.
//
// The same steps by hand (QV_HOST_TEST_HOOKS=1 quorvia-host, then on its standard input and with
// curl; the addresses are the ones it prints):
//   curl -X POST <ui>menu/32511/1            the palette opens
//   pick-file /some/file.gpkg                then click "Alege fișierul..." and "Adu în plan"
//                                            (POST {"window","item","kind":"click"} to <ui>event)
//
// node import-palette.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { check, failures, findItem, findStore, fireEvent, getJson, hostOutput, needTools, sql, startHost, state, stopHost,
  until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node import-palette.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
needTools([["ogr2ogr", "gdal-bin"], ["ogrinfo", "gdal-bin"], ["sqlite3", "sqlite3"]]);

const IMPORT_MENU = 32511;
const kTitle = "Import fișier";
const STATUS = 8;  // the palette's status line, where the import's report goes

// The demo plan's survey point (Stereo 70): the files' shapes lie a few tens of metres from it.
const [E, N] = [588000, 326000];
const square = (x, y, s) => [[[x, y], [x + s, y], [x + s, y + s], [x, y + s], [x, y]]];
const collection = (features) => ({ type: "FeatureCollection", features: features.map(([properties, coordinates]) =>
  ({ type: "Feature", properties, geometry: { type: "Polygon", coordinates } })) });

// A GeoPackage (layer ZFPropusa, EPSG:4326, reprojected by ogr2ogr from Stereo 70) and a DXF
// (parcels on IMOBILE_ACTIVE, Stereo 70 as a drawing carries no system), both written by ogr2ogr.
function makeFiles(folder) {
  const zones = path.join(folder, "zone.geojson");
  writeFileSync(zones, JSON.stringify(collection([
    [{ Cod_ZF: "PAL1" }, square(E - 50, N + 60, 20)],
    [{ Cod_ZF: "PAL2" }, square(E + 10, N + 60, 20)],
  ])));
  const gpkg = path.join(folder, "zone-paleta.gpkg");
  execFileSync("ogr2ogr", ["-f", "GPKG", "-s_srs", "EPSG:3844", "-t_srs", "EPSG:4326", "-nln", "ZFPropusa", gpkg, zones]);
  const parcels = path.join(folder, "parcele.geojson");
  writeFileSync(parcels, JSON.stringify(collection([
    [{ Layer: "IMOBILE_ACTIVE" }, square(E - 30, N - 100, 15)],
    [{ Layer: "IMOBILE_ACTIVE" }, square(E, N - 100, 15)],
    [{ Layer: "IMOBILE_ACTIVE" }, square(E + 30, N - 100, 15)],
  ])));
  const dxf = path.join(folder, "parcele-paleta.dxf");
  execFileSync("ogr2ogr", ["-f", "DXF", dxf, parcels]);
  return { gpkg, dxf };
}

mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), "qv-import-palette-"));
const dataRoot = path.join(work, "data");
const files = path.join(work, "files");
mkdirSync(files);
try {
  const { gpkg, dxf } = makeFiles(files);
  const ogr = execFileSync("ogrinfo", ["-ro", "-so", gpkg, "ZFPropusa"], { encoding: "utf8" });
  check(/Feature Count: 2/.test(ogr) && /ID\["EPSG",4326\]\]\s*$/m.test(ogr), "ogr2ogr wrote the GeoPackage in WGS 84");

  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const post = async (address) => JSON.parse(await (await fetch(address, { method: "POST", body: "" })).text());
    const palette = async () => (await state(ui)).windows.find((w) => w.title === kTitle);
    const text = async (id) => (findItem(await palette(), (i) => i.id === id) || {}).text || "";
    const button = (win, label) => findItem(win, (i) => i.kind === "button" && i.text === label);

    const menu = await post(`${ui}menu/${IMPORT_MENU}/1`);
    check(menu.ok === true, "the import palette's menu item is chosen", JSON.stringify(menu));
    const win = await until("the import palette", async () => {
      const w = await palette();
      return w && w.visible && w;
    }).catch(() => null);
    check(win !== null, "the import palette is open", JSON.stringify((await state(ui)).windows.map((w) => w.title)));
    if (!win) throw new Error("no import palette");
    check(await text(3) === "Niciun fișier ales.", "it starts with no file chosen", await text(3));
    check(button(win, "Adu în plan")?.enabled === false, "Adu în plan waits for a file");

    const store = findStore(dataRoot);
    const contextRows = () => Number(sql(store, "SELECT count(*) FROM qv_features WHERE origin = 'context'"));
    const contextBefore = contextRows();

    // One file through the palette: chosen, read into the list, brought in; answers the report line.
    const bringIn = async (file, layerLine) => {
      child.stdin.write(`pick-file ${file}\n`);
      await until("the chooser's answer", async () => hostOutput.out.includes(`hook: pick-file ${file}`));
      const chosen = await fireEvent(ui, win.refId, button(await palette(), "Alege fișierul...").id);
      check(chosen.ok === true, `Alege fișierul... is clicked for ${path.basename(file)}`, JSON.stringify(chosen));
      const now = await until(`${path.basename(file)} in the palette`, async () => {
        const w = await palette();
        const adu = button(w, "Adu în plan");
        return (findItem(w, (i) => i.id === 3) || {}).text === file && adu?.enabled && w;
      }).catch(() => null);
      check(now !== null, `the palette shows ${path.basename(file)} and offers Adu în plan`,
        JSON.stringify(await palette()).slice(0, 800));
      if (!now) return "";
      const rows = findItem(now, (i) => i.kind === "list")?.listItems || [];
      const rowTexts = rows.map((r) => (typeof r === "string" ? r : r.text || JSON.stringify(r)));
      check(rowTexts.some((r) => r.includes(layerLine)), `the list names what ${path.basename(file)} holds`, JSON.stringify(rowTexts));
      const run = await fireEvent(ui, win.refId, button(now, "Adu în plan").id);
      check(run.ok === true, `Adu în plan is clicked for ${path.basename(file)}`, JSON.stringify(run));
      return until(`the report line of ${path.basename(file)}`, async () => {
        const s = await text(STATUS);
        return s !== "" && s !== "Citesc fișierul..." && s;
      }).catch((e) => e.message);
    };

    // ---- the GeoPackage: a plan import, reprojected ----
    const model = async () => getJson(ui + "plan/model");
    const known = new Set((await model()).elements.map((e) => e.g));
    const planLine = await bringIn(gpkg, "ZFPropusa");
    check(planLine.startsWith("Am adus 2 obiecte."), "the report line says the two zones were brought in", planLine);
    // The drawn outlines, back in Stereo 70 from the survey point, against ogr2ogr's way back.
    const after = await model();
    const got = after.elements.filter((e) => !known.has(e.g)).map((e) => {
      const flat = (e.p.find((p) => p.k === "a") || { r: [[]] }).r[0];
      const ring = [];
      for (let k = 0; k + 1 < flat.length; k += 2)
        ring.push([flat[k] + after.survey.e - after.survey.x, flat[k + 1] + after.survey.n - after.survey.y]);
      return ring;
    });
    const back = path.join(work, "zone3844.geojson");
    execFileSync("ogr2ogr", ["-f", "GeoJSON", "-t_srs", "EPSG:3844", "-lco", "COORDINATE_PRECISION=6", back, gpkg, "ZFPropusa"]);
    const want = JSON.parse(readFileSync(back, "utf8")).features.map((f) => f.geometry.coordinates[0].slice(0, -1));
    const near = (a, b) => a.length >= b.length && b.every(([x, y]) => a.some(([u, v]) => Math.hypot(u - x, v - y) <= 0.001));
    check(got.length === 2 && want.every((w) => got.some((g) => near(g, w))),
      "the zones are drawn where ogr2ogr -t_srs EPSG:3844 puts them, within 1 mm", JSON.stringify({ want, got }).slice(0, 600));
    const zones = await until("the zones in work.gpkg", async () =>
      sql(store, "SELECT count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) WHERE l.name = 'ZFPropusa' " +
        "AND f.state = 'active' AND json_extract(f.attrs, '$.Cod_ZF') IN ('PAL1', 'PAL2')") === "2", 20000).catch(() => false);
    check(zones, "both zones are active ZFPropusa rows of work.gpkg with their codes");

    // ---- the DXF: its parcels as context ----
    const dxfLine = await bringIn(dxf, "context");
    check(dxfLine.startsWith("Am adus 3 obiecte."), "the report line says the three parcels were brought in", dxfLine);
    check(contextRows() === contextBefore + 3, "work.gpkg holds the drawing's three parcels as context",
      `${contextBefore} before, ${contextRows()} after`);
    const batches = sql(store, "SELECT count(*) FROM qv_context_sources");
    check(batches === "1", "work.gpkg registers the drawing as one context batch", batches);
  } finally {
    await stopHost(child);
  }
} catch (e) {
  check(false, "the import palette run", e.stack || String(e));
} finally {
  writeFileSync(path.join(outDir, "import-palette-host-output.txt"), `${hostOutput.out}\n--- stderr ---\n${hostOutput.err}`);
  rmSync(work, { recursive: true, force: true });
}
console.log(failures.length ? `FAILED: ${failures.length} check(s)` : "passed");
process.exit(failures.length ? 1 : 0);
