// The coverage repairs of the add-on's page, against the add-on itself: a small GeoPackage with
// two zones overlapping by a 2 m strip and a 1 m strip left uncovered inside the plan's limit is
// imported into the demo project; once the background check has analysed it, the Validation view
// lists both pieces with their repairs, and a click on each repairs it in the working store. The
// zones' geometries are read back from work.gpkg and measured with shapely.
//
// node coverage.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, findStore, launchBrowser, loadChromium, needPython, needTools, openMainPalette, runInTempFolder, startHost, stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node coverage.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["sqlite3", "sqlite3"]]);
needPython("shapely, osgeo", "python3-shapely, python3-gdal");

// The union and the pairwise overlaps of the stored zones (areas in m²), from their GeoPackage
// geometry blobs in work.gpkg.
const MEASURE = `
import json, sqlite3, sys
from shapely import wkb
from shapely.ops import unary_union
db, uuids = sys.argv[1], sys.argv[2].split(",")
def geometry(blob):
    blob = bytes(blob)
    if blob[:2] == b"GP":
        envelope = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}[(blob[3] >> 1) & 7]
        blob = blob[8 + envelope:]
    return wkb.loads(blob)
con = sqlite3.connect(db)
shapes = []
for u in uuids:
    row = con.execute("SELECT geom FROM qv_features WHERE feature_uuid = ? AND state = 'active'", (u,)).fetchone()
    shapes.append(geometry(row[0]))
overlap = sum(shapes[i].intersection(shapes[j]).area for i in range(len(shapes)) for j in range(i + 1, len(shapes)))
print(json.dumps({"union": unary_union(shapes).area, "overlap": overlap}))
`;
const measure = (store, uuids) => JSON.parse(execFileSync("/usr/bin/python3", ["-c", MEASURE, store, uuids.join(",")], { encoding: "utf8" }));

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-coverage-", async (work) => {
  const dataRoot = path.join(work, "data");
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const browser = await launchBrowser(chromium, chromiumPath);
    try {
      const { page, errors, call } = await openMainPalette(browser, ui, { width: 900, height: 1000 });
      const store = findStore(dataRoot);

      // The fixture east of the demo's features, imported as the wizard would.
      const before = (await call("mapFeatures")).data.features;
      let maxE = -Infinity, minN = Infinity;
      const walk = (c) => { if (typeof c[0] === "number") { maxE = Math.max(maxE, c[0]); minN = Math.min(minN, c[1]); } else c.forEach(walk); };
      before.forEach((f) => f.geometry && walk(f.geometry.coordinates));
      const [e0, n0] = [Math.ceil(maxE) + 100, Math.floor(minN)];
      const files = path.join(work, "files");
      execFileSync("/usr/bin/python3", [path.join(here, "..", "fixtures", "ui", "make-coverage.py"), files, String(e0), String(n0)]);
      const gpkg = path.join(files, "acoperire.gpkg");
      const inspected = await call("importInspect", { path: gpkg });
      check(inspected.ok === true, "the fixture can be read", JSON.stringify(inspected).slice(0, 300));
      const spec = inspected.ok ? inspected.data.mapping : { layers: [] };
      for (const l of spec.layers) {
        if (l.source === "ZFPropusa") Object.assign(l, { targetLayer: "ZFPropusa", action: "materialize", columnMap: [{ source: "Cod_ZF", target: "Cod_ZF" }] });
        else if (l.source === "PlanSpatial") Object.assign(l, { targetLayer: "PlanSpatial", action: "materialize", columnMap: [{ source: "Denumire", target: "Denumire" }] });
        else l.action = "skip";
      }
      const run = await call("importRun", { path: gpkg, mappingSpec: spec });
      check(run.ok === true && run.data.report.totals.created === 4, "the fixture's three zones and limit are imported", JSON.stringify(run).slice(0, 300));
      const known = new Set(before.map((f) => f.properties.featureUuid));
      const zones = (await call("mapFeatures")).data.features
        .filter((f) => !known.has(f.properties.featureUuid) && f.properties.layer === "ZFPropusa").map((f) => f.properties.featureUuid);
      check(zones.length === 3, "three new zones on the map", String(zones.length));
      // The map screen draws them, and as many features as the store holds.
      await page.evaluate(() => { location.hash = "#/harta"; });
      await until("the map drawn", async () => (await page.locator('#qv-harta-incarcare[data-gata="true"]').count()) > 0 &&
        page.evaluate(() => window.qvHarta.randat()), 15000).catch(() => null);
      const drawn = await page.evaluate(() => (window.qvHarta ? window.qvHarta.desen().map((d) => d.uuid) : []));
      const stored = Number(execFileSync("sqlite3", [store, "SELECT count(*) FROM qv_features WHERE state = 'active'"], { encoding: "utf8" }).trim());
      check(zones.every((u) => drawn.includes(u)) && drawn.length === stored, "the map draws the imported zones, as many features as sqlite3 counts",
        `${drawn.length} drawn, ${stored} stored`);
      await page.screenshot({ path: path.join(outDir, "coverage-harta.png") });
      const start = measure(store, zones);
      check(Math.abs(start.overlap - 60) < 1e-3 && Math.abs(start.union - 4720) < 1e-3, "the stored zones overlap by 60 m² and leave 80 m² uncovered (shapely)",
        JSON.stringify(start));

      // The background check analyses the plan once validation has run.
      const ours = (a) => {
        const s = a.straturi.find((x) => x.strat === "ZFPropusa");
        if (!s) return [];
        return s.bucati.map((b, i) => ({ ...b, i, uuids: b.zone.map((k) => s.zone[k].uuid) }))
          .filter((b) => b.uuids.length && b.uuids.every((u) => zones.includes(u)));
      };
      check((await call("runValidation")).ok === true, "validation runs on the imported plan");
      const analysed = async (what, probe) => until(what, async () => {
        const a = (await call("getAcoperire")).data;
        return a.areAcoperire && a.valabila && probe(a) && a;
      }, 60000).catch(() => null);
      const first = await analysed("the analysis of the fixture", (a) => ours(a).length >= 2);
      const pieces = first ? ours(first) : [];
      const strip = pieces.find((b) => b.fel === "fasie");
      const overlap = pieces.find((b) => b.fel === "suprapunere");
      check(Boolean(strip) && Math.abs(strip.arieMp - 80) < 1e-3, "the analysis finds the 80 m² strip", JSON.stringify(pieces).slice(0, 400));
      check(Boolean(overlap) && Math.abs(overlap.arieMp - 60) < 1e-3 && overlap.uuids.length === 2, "the analysis finds the 60 m² overlap of two zones");

      // The Validation view offers each piece's repairs; a click joins the strip to a neighbour.
      const showValidation = async () => {
        await page.evaluate(() => { location.hash = "#/home"; });
        await page.evaluate(() => { location.hash = "#/validare"; });
        await until("the repairs", async () => (await page.locator("#qv-reparatii").count()) > 0, 10000);
      };
      await showValidation();
      await page.screenshot({ path: path.join(outDir, "coverage-repairs.png"), fullPage: true });
      if (strip && overlap) {
        const stripCommand = `acoperire:ZFPropusa:${strip.i}:${strip.zone[0]}`;
        const button = page.locator(`#qv-reparatii button[data-comanda="${stripCommand}"]`);
        check((await button.count()) === 1, "the strip's row offers to join it to its neighbour", stripCommand);
        const overlapButtons = await page.locator(`#qv-reparatii tr[data-bucata="${overlap.i}"] button`).count();
        check(overlapButtons === 2, "the overlap's row offers it to either zone", String(overlapButtons));
        await button.click();
        await until("the repair's message", async () => (await page.locator("#qv-reparatii .verde").count()) > 0, 10000)
          .catch(() => null);
        check((await page.locator("#qv-reparatii .verde").count()) === 1, "the page says the repair was applied",
          await page.locator("#qv-reparatii").textContent());
        const joined = measure(store, zones);
        check(Math.abs(joined.union - 4800) < 1e-3, "the strip now belongs to a zone: the zones cover the whole limit (shapely)", JSON.stringify(joined));

        // After the next analysis, the overlap goes to one of its zones.
        const second = await analysed("the analysis after the repair", (a) => a.cursor !== first.cursor);
        const left = second ? ours(second) : [];
        check(!left.some((b) => b.fel === "fasie"), "the new analysis finds no strip", JSON.stringify(left).slice(0, 300));
        const again = left.find((b) => b.fel === "suprapunere");
        if (check(Boolean(again), "the overlap is still listed")) {
          await showValidation();
          const give = page.locator(`#qv-reparatii button[data-comanda="acoperire:ZFPropusa:${again.i}:${again.zone[0]}"]`);
          await give.click();
          await until("the repair's message", async () => (await page.locator("#qv-reparatii .verde").count()) > 0, 10000).catch(() => null);
          const given = measure(store, zones);
          check(Math.abs(given.overlap) < 1e-3 && Math.abs(given.union - 4800) < 1e-3, "the overlap went to one zone: none overlap, the limit stays covered (shapely)",
            JSON.stringify(given));
          await page.screenshot({ path: path.join(outDir, "coverage-repaired.png"), fullPage: true });
        }
      }
      check(errors.length === 0, "the page logs no error", errors.join(" | "));
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
