// The add-on's main palette opened through quorvia-host's "open-palette" hook on the demo
// project, in Debian's headless chromium: the page object QV carries every route of the checked-in
// list, and a few routes answer from the demo's model. The map's features are counted by ogrinfo
// and the store's by sqlite3; a combine preview's area is checked with shapely.
//
// node palette.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, findStore, hostOutput, loadChromium, needPython, needTools, pagesOf, runInTempFolder, startHost, state, stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node palette.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["ogrinfo", "gdal-bin"], ["sqlite3", "sqlite3"]]);
needPython("shapely", "python3-shapely");

// The demo's features (host/app/DemoProject.cpp): a proposed zone and a parcel, in model metres
// from the survey point at Stereo 70 E 588000, N 326000. (The demo has no two adjacent adopted
// zones on one layer to combine: the street between its proposed zones is an existing zone.)
const L1A = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c01";
const L1A_BOX = [-62, 8, 68, 54];
const PARCEL = [-60, 10, -40, 50];  // IE 201341
const EAST = 588000;
const NORTH = 326000;

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-palette-", async (work) => {
  const dataRoot = path.join(work, "data");
  const expectedNames = readFileSync(path.join(here, "..", "fixtures", "routes", "route-names.txt"), "utf8")
    .split("\n").filter((l) => l.length > 0);
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const origin = new URL(ui).origin;
    child.stdin.write("open-palette #/home\n");
    await until("the hook's answer", async () => hostOutput.out.includes("hook: open-palette #/home"));
    const pages = await until("the palette's page", async () => { const p = pagesOf(await state(ui)); return p.length && p; });
    check(/\?surface=attributes#\/home$/.test(pages[0]), "the palette opens at the hook's route", pages[0]);

    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 560 } });
      page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
      await page.goto(origin + pages[0]);
      await until("window.QV", async () => page.evaluate(() => Boolean(window.QV && window.QV.getHostTheme)));
      const names = (await page.evaluate(() => Object.keys(window.QV).filter((k) => typeof window.QV[k] === "function" && k !== "emit"))).sort();
      const wanted = [...expectedNames].sort();
      check(JSON.stringify(names) === JSON.stringify(wanted), "QV holds the 147 routes of the checked-in list",
        `${names.length} names; missing ${wanted.filter((n) => !names.includes(n)).join(",")}; extra ${names.filter((n) => !wanted.includes(n)).join(",")}`);

      const call = async (name, arg) => page.evaluate(([n, a]) => window.QV[n](a), [name, JSON.stringify(arg)]);

      const info = JSON.parse(await call("getProjectInfo", {}));
      check(info.ok === true && info.data.version === "0.5.41" && info.data.addOn === "Quorvia" && info.data.ready === true,
        "getProjectInfo answers the add-on and the project", JSON.stringify(info));

      const mapText = await call("mapFeatures", {});
      const map = JSON.parse(mapText);
      check(map.ok === true && map.data.type === "FeatureCollection", "mapFeatures answers a FeatureCollection", mapText.slice(0, 200));
      const mapFile = path.join(work, "map.geojson");
      const collection = { type: "FeatureCollection", features: map.data.features };
      writeFileSync(mapFile, JSON.stringify(collection));
      const ogr = execFileSync("ogrinfo", ["-ro", "-al", "-so", mapFile], { encoding: "utf8" });
      const ogrCount = Number((/Feature Count: (\d+)/.exec(ogr) || [0, -1])[1]);
      const store = findStore(dataRoot);
      check(store !== null, "the demo's working store exists");
      // The demo opens pinned to the demo pack shipped beside the add-on; the map lists the active
      // features of that pack's template layers that carry a geometry.
      check(info.data.rulepackId === "quorvia-demo-puz" && info.data.hasRulepack === true,
        "the demo project is pinned to the demo pack", JSON.stringify(info.data));
      const template = path.join(path.dirname(addOnLibrary), "rulepacks", "quorvia-demo-puz", "template.gpkg");
      const layers = execFileSync("sqlite3", [template, "SELECT table_name FROM gpkg_contents WHERE data_type = 'features'"],
        { encoding: "utf8" }).trim().split("\n").filter((l) => l.length > 0);
      check(layers.length > 0, "the demo pack's template has feature layers", String(layers.length));
      const sql = "SELECT count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) " +
        `WHERE f.state = 'active' AND l.name IN (${layers.map((l) => `'${l.replace(/'/g, "''")}'`).join(",")})`;
      const storeCount = Number(execFileSync("sqlite3", [store, sql], { encoding: "utf8" }).trim());
      check(ogrCount === storeCount && storeCount > 0,
        "ogrinfo counts as many map features as sqlite3 counts active features of the template's layers in work.gpkg",
        `ogrinfo ${ogrCount}, sqlite3 ${storeCount}`);
      const allActive = Number(execFileSync("sqlite3", [store, "SELECT count(*) FROM qv_features WHERE state = 'active'"], { encoding: "utf8" }).trim());
      check(allActive === 4, "the demo's four adopted zones are in the store", String(allActive));

      const selected = JSON.parse(await call("selectFeature", { featureUuid: L1A }));
      check(selected.ok === true && selected.data.featureUuid === L1A, "selectFeature selects the demo's L1a zone", JSON.stringify(selected));
      const selection = JSON.parse(await call("getSelection", {}));
      check(selection.ok === true && selection.data.features.length === 1 && selection.data.features[0].featureUuid === L1A &&
        selection.data.selectedTotal === 1, "getSelection answers the selected feature", JSON.stringify(selection));

      const box = { minX: EAST + PARCEL[0], minY: NORTH + PARCEL[1], maxX: EAST + PARCEL[2], maxY: NORTH + PARCEL[3], epsg: 3844 };
      const zoomText = await call("zoomToBox", box);
      check(zoomText === '{"data":{"zoomed":true},"ok":true}', "zoomToBox frames a demo parcel's Stereo 70 box", zoomText);
      const wrongEpsg = await call("zoomToBox", { ...box, epsg: 3844.5 });
      check(JSON.parse(wrongEpsg).error?.code === "E_INVALID", "zoomToBox refuses an epsg that is not a whole number", wrongEpsg);

      const placeholder = await call("racLint", {});
      check(placeholder === '{"error":{"code":"E_UNAVAILABLE","message":"racLint is not available in this build"},"ok":false}',
        "a route of a later part answers E_UNAVAILABLE", placeholder);

      // The validation side through the page: the installed packs, a background run of the pinned
      // pack after the demo opened, a tier-1 run on request, a code list, the regulation rows, the
      // coverage answer and the inventory's refusal without a selected parcel.
      const packs = JSON.parse(await call("listRulepacks", {}));
      check(packs.ok === true && packs.data.rulepacks.some((p) => p.rulepackId === "quorvia-demo-puz" && p.implicit === true && p.hasTemplate === true),
        "listRulepacks lists the demo pack as the implicit PUZ pack", JSON.stringify(packs));
      const onSite = await until("a background run of the demo pack", async () => {
        const r = JSON.parse(await call("getVerificarePeLoc", {}));
        return r.ok === true && r.data.areVerificare === true && r;
      }, 30000).catch(() => null);
      check(Boolean(onSite), "a background validation ran on the demo project", JSON.stringify(onSite));
      // An edit through the page: once the model is quiet a new background run checks it.
      const edited = JSON.parse(await call("setAttributes", { featureUuid: L1A, attributes: { Observatii: "verificare" } }));
      check(edited.ok === true, "setAttributes edits the demo's L1a zone", JSON.stringify(edited).slice(0, 200));
      const rerun = await until("a background run after the edit", async () => {
        const r = JSON.parse(await call("getVerificarePeLoc", {}));
        return r.ok === true && r.data.valabila === true && r.data.runId > onSite.data.runId && r;
      }, 30000).catch(() => null);
      check(Boolean(rerun), "an edit leads to a new background run", JSON.stringify(rerun).slice(0, 200));
      const cursor = JSON.parse(await call("getValidationStatus", {}));
      check(cursor.ok === true && Number.isInteger(cursor.data.currentCursor), "getValidationStatus answers the store's cursor", JSON.stringify(cursor));
      const run = JSON.parse(await call("runValidation", {}));
      check(run.ok === true && run.data.rulepackId === "quorvia-demo-puz" && run.data.validation.packId.startsWith("quorvia-demo-puz") &&
        Array.isArray(run.data.validation.packWarnings) && !run.data.validation.packWarnings.some((w) => w.code === "packShadowed"),
        "runValidation runs the shipped demo pack", JSON.stringify(run).slice(0, 300));
      const vocab = JSON.parse(await call("getVocabulary", { layerId: "ZFPropusa", column: "Cod_ZF" }));
      check(vocab.ok === true && vocab.data.entries.some((e) => e.code === "ZF11"), "getVocabulary answers the official zone codes of the demo pack", JSON.stringify(vocab).slice(0, 200));
      const rows = await call("listRegulationRows", {});
      check(rows === '{"data":{"rlu":[],"rlud":[]},"ok":true}', "listRegulationRows of the demo answers no rows", rows);
      const coverage = JSON.parse(await call("getAcoperire", {}));
      check(coverage.ok === true && typeof coverage.data.areAcoperire === "boolean" && typeof coverage.data.asteapta === "boolean",
        "getAcoperire answers the coverage state", JSON.stringify(coverage).slice(0, 200));
      // The L1a zone selected above is the outline taken: its four corners, its box's area.
      const inventory = JSON.parse(await call("inventarCoordonate", {}));
      check(inventory.ok === true && inventory.data.puncte === 4 && Math.abs(inventory.data.suprafataMp - 5980) < 1e-6 &&
        inventory.data.csv.startsWith("Nr;X_Nord;Y_Est;"),
        "inventarCoordonate answers the selected zone's inventory", JSON.stringify(inventory).slice(0, 300));

      // A copy of the demo pack in the user's pack folder wins, and the run says so.
      const userPacks = path.join(dataRoot, "Quorvia", "rulepacks");
      mkdirSync(userPacks, { recursive: true });
      const shadow = path.resolve(path.dirname(addOnLibrary), "..", "rules", "packs", "negative", "shadow-b", "quorvia-demo-puz");
      check(existsSync(shadow), "the build made the shadowing copy of the demo pack", shadow);
      cpSync(shadow, path.join(userPacks, "quorvia-demo-puz"), { recursive: true });
      const shadowed = JSON.parse(await call("runValidation", {}));
      const warning = shadowed.ok === true && shadowed.data.validation.packWarnings.find((w) => w.code === "packShadowed");
      check(Boolean(warning) && shadowed.data.rulepackId === "quorvia-demo-puz",
        "with a copy in the user's pack folder the run warns packShadowed", JSON.stringify(shadowed).slice(0, 400));
      rmSync(path.join(userPacks, "quorvia-demo-puz"), { recursive: true, force: true });
      const previewText = await call("geomPreview", { kind: "splitByLine", features: [L1A], geometries: [{ type: "LineString", coordinates: [[0, 0], [0, 60]] }] });
      const preview = JSON.parse(previewText);
      const previewFile = path.join(work, "preview.json");
      writeFileSync(previewFile, previewText);
      let areaOk = false;
      let detail = previewText.slice(0, 300);
      if (preview.ok === true && preview.data.items.length === 2) {
        const script = `
import json, sys
from shapely.geometry import shape, box
from shapely.ops import unary_union
items = json.load(open(sys.argv[1]))["data"]["items"]
got = unary_union([shape(i["geometry"]) for i in items]).area
want = box(${L1A_BOX.join(",")}).area
print(abs(got - want) <= 1e-6, got, want)
`;
        const out = execFileSync("/usr/bin/python3", ["-c", script, previewFile], { encoding: "utf8" }).trim();
        areaOk = out.startsWith("True");
        detail = out;
      }
      check(areaOk, "geomPreview of a split demo zone: the pieces' union has the zone's area (shapely)", detail);

      // The demo has no two adjacent zones on one layer: the split is applied, and the combine of
      // its two pieces previewed; the preview's area is shapely's area of the zone they came from.
      const applied = JSON.parse(await call("geomApply", { kind: "splitByLine", features: [L1A], geometries: [{ type: "LineString", coordinates: [[0, 0], [0, 60]] }] }));
      const pieces = applied.ok === true
        ? [...new Set([applied.data.survivorUuid, ...applied.data.createdFeatures].filter((u) => typeof u === "string"))]
        : [];
      check(pieces.length === 2, "geomApply splits the demo zone into two zones", JSON.stringify(applied).slice(0, 400));
      const combineText = await call("geomPreview", { kind: "combine", features: pieces });
      const combineFile = path.join(work, "combine.json");
      writeFileSync(combineFile, combineText);
      let combineOk = false;
      let combineDetail = combineText.slice(0, 300);
      if (JSON.parse(combineText).ok === true) {
        const script = `
import json, sys
from shapely.geometry import shape, box
from shapely.ops import unary_union
items = json.load(open(sys.argv[1]))["data"]["items"]
got = unary_union([shape(i["geometry"]) for i in items]).area
want = box(${L1A_BOX.join(",")}).area
print(len(items) == 1 and abs(got - want) <= 1e-6, got, want)
`;
        const out = execFileSync("/usr/bin/python3", ["-c", script, combineFile], { encoding: "utf8" }).trim();
        combineOk = out.startsWith("True");
        combineDetail = out;
      }
      check(combineOk, "geomPreview combining two adjacent demo zones: one zone of shapely's union area", combineDetail);
      await page.screenshot({ path: path.join(outDir, "palette.png") });

      // The surface window through its own hook; a route that is not a "#/" route is refused.
      child.stdin.write("open-surface #/parcela\n");
      const surface = await until("the surface window's page", async () => {
        const p = pagesOf(await state(ui)).filter((a) => a.endsWith("#/parcela"));
        return p.length && p;
      }).catch(() => null);
      check(Boolean(surface), "open-surface opens the surface window at its route");
      child.stdin.write("open-palette atribute\n");
      await until("the refusal", async () => hostOutput.err.includes("test hook refused: 'open-palette atribute'"), 10000).catch(() => null);
      check(hostOutput.err.includes("test hook refused: 'open-palette atribute'"), "open-palette refuses a route without \"#/\"");
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
