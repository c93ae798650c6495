// A GeoJSON file as GIS programs write it (RFC 7946: WGS 84 longitude and latitude, no "crs", no
// "layer" property) brought into quorvia-host's demo project through the page's import wizard, as a
// planner does it: the main palette opened from the Window menu, the path typed, the file read, the
// target layer chosen, "Import" pressed. The drawn zones (the host's own plan interface) and the
// stored features (the map's route) are checked against ogr2ogr -t_srs EPSG:3844 of the same file
// within 1 mm; a relative path and a run that brings nothing are refused with a message on the
// page; the map is photographed with the new zones beside the plan.
//
// node import-geojson.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { check, getJson, launchBrowser, loadChromium, needPython, needTools, openMainPalette, runInTempFolder, startHost, stopHost,
  until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node import-geojson.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["ogr2ogr", "gdal-bin"]]);
needPython("osgeo.osr", "python3-gdal");

// Two rectangles given in Stereo 70 (west, south, east, north), written in WGS 84 longitude and
// latitude with seven decimals, as a GIS program exports a layer: no "crs", no "layer" property.
const WRITE_RFC7946 = `
import json, sys
from osgeo import osr
a = osr.SpatialReference(); a.ImportFromEPSG(3844); a.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
b = osr.SpatialReference(); b.ImportFromEPSG(4326); b.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
t = osr.CoordinateTransformation(a, b)
out, shapes = sys.argv[1], json.loads(sys.argv[2])
features = []
for s in shapes:
    w, so, e, n = s["box"]
    ring = [t.TransformPoint(x, y)[:2] for x, y in ((w, so), (e, so), (e, n), (w, n))]
    ring = [[round(x, 7), round(y, 7)] for x, y in ring]
    features.append({"type": "Feature", "properties": s["properties"], "geometry": {"type": "Polygon", "coordinates": [ring + [ring[0]]]}})
json.dump({"type": "FeatureCollection", "features": features}, open(out, "w", encoding="utf-8"), ensure_ascii=False)
`;

// The model's elements as the host's own plan interface lists them.
async function modelElements(ui) {
  const model = await getJson(ui + "plan/model");
  return { survey: model.survey, elements: model.elements };
}

// Every vertex of `want` within a millimetre of one of `got`'s.
const near = (got, want) => want.every(([x, y]) => got.some(([u, v]) => Math.hypot(u - x, v - y) <= 0.001));

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-import-geojson-", async (work) => {
  const dataRoot = path.join(work, "data");
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const browser = await launchBrowser(chromium, chromiumPath);
    try {
      const { page, errors, call } = await openMainPalette(browser, ui, { width: 900, height: 1000 });
      const shot = (name) => page.screenshot({ path: path.join(outDir, `import-geojson-${name}.png`), fullPage: true });

      // The file: two zones just east of the demo's features.
      const before = (await call("mapFeatures")).data.features;
      let maxE = -Infinity, minN = Infinity;
      const walk = (c) => { if (typeof c[0] === "number") { maxE = Math.max(maxE, c[0]); minN = Math.min(minN, c[1]); } else c.forEach(walk); };
      before.forEach((f) => f.geometry && walk(f.geometry.coordinates));
      const [e0, n0] = [Math.ceil(maxE) + 20, Math.floor(minN)];
      const file = path.join(work, "zone-noi.geojson");
      execFileSync("/usr/bin/python3", ["-c", WRITE_RFC7946, file, JSON.stringify([
        { box: [e0, n0, e0 + 40, n0 + 30], properties: { Cod_ZF: "L1a", Nume: "Locuințe noi" } },
        { box: [e0 + 50, n0, e0 + 80, n0 + 25], properties: { Cod_ZF: "V1a", Tip_SZF: "Scuar" } },
      ])]);
      const written = JSON.parse(readFileSync(file, "utf8"));
      check(!("crs" in written) && written.features.every((f) => !("layer" in f.properties)), "the file has no crs and no layer property");

      // ---- the wizard ----
      await page.click('#qv-nav a[data-ruta="#/wizard/import"]');
      await until("the import wizard", async () => (await page.locator("#qv-import-cale").count()) > 0);
      // A relative path would be read from the program's working folder: refused, with the reason.
      await page.fill("#qv-import-cale", "../../etc/passwd");
      await page.click("#qv-import-citeste");
      const refused = page.locator("#qv-import-zona .panou.eroare");
      await until("the refusal of a relative path", async () => (await refused.count()) > 0, 10000).catch(() => null);
      const refusal = (await refused.count()) ? await refused.first().innerText() : "";
      check(/E_INVALID/.test(refusal) && /(întreagă|complete)/.test(refusal), "a relative path is refused with a message saying so", refusal);

      // The file as the user gives it, no system chosen: one layer named after the file, WGS 84.
      await page.fill("#qv-import-cale", file);
      await page.click("#qv-import-citeste");
      const row = page.locator('#qv-import-straturi tr[data-sursa="zone-noi"]');
      await until("the file's layer", async () => (await row.count()) > 0, 10000).catch(() => null);
      check(await page.locator("#qv-import-straturi tbody tr").count() === 1 && (await row.count()) === 1,
        "the wizard offers one source layer named after the file", await page.locator("#qv-import-zona").innerText());
      const system = (await row.count()) ? await row.locator("td[data-sistem]").innerText() : "";
      check(/EPSG:4326/.test(system), "its coordinate system is WGS 84, as RFC 7946 has it", system);
      await until("the plan's layers among the targets", async () => (await page.locator('#qv-import-straturi[data-gata="true"]').count()) > 0, 20000)
        .catch(() => null);
      await page.selectOption('#qv-import-straturi select[data-sursa="zone-noi"]', "ZFPropusa");
      const start = await modelElements(ui);
      await page.click("#qv-import-ruleaza");
      const created = page.locator('#qv-import-raport dd[data-total="created"]');
      await until("the import's report", async () => (await created.count()) > 0 || (await page.locator("#qv-import-raport .eroare").count()) > 0, 30000)
        .catch(() => null);
      const report = await page.locator("#qv-import-raport").innerText();
      check((await created.count()) === 1 && (await created.innerText()) === "2", "the report says both zones were created", report);
      await shot("wizard");

      // ---- where they landed, against GDAL ----
      const reference = path.join(work, "zone-noi-3844.geojson");
      execFileSync("ogr2ogr", ["-f", "GeoJSON", "-t_srs", "EPSG:3844", "-lco", "COORDINATE_PRECISION=6", reference, file]);
      const want = JSON.parse(readFileSync(reference, "utf8")).features.map((f) => ({ code: f.properties.Cod_ZF, ring: f.geometry.coordinates[0] }));
      // The drawn zones, back in Stereo 70 from the survey point.
      const after = await modelElements(ui);
      const known = new Set(start.elements.map((e) => e.g));
      const drawn = after.elements.filter((e) => !known.has(e.g)).map((e) => {
        const flat = (e.p.find((s) => s.k === "a") || { r: [[]] }).r[0];
        const ring = [];
        for (let k = 0; k + 1 < flat.length; k += 2)
          ring.push([flat[k] + after.survey.e - after.survey.x, flat[k + 1] + after.survey.n - after.survey.y]);
        return ring;
      });
      check(drawn.length === 2 && want.every((w) => drawn.some((g) => near(g, w.ring))),
        "each drawn zone's vertices equal ogr2ogr -t_srs EPSG:3844 within 1 mm", JSON.stringify({ want, drawn }).slice(0, 800));
      // The stored features, once the sync has read the drawn zones.
      const knownFeatures = new Set(before.map((f) => f.properties.featureUuid));
      const stored = await until("the imported zones in the store", async () => {
        const added = (await call("mapFeatures")).data.features.filter((f) => !knownFeatures.has(f.properties.featureUuid));
        return added.length === 2 && added;
      }, 20000).catch(() => []);
      check(stored.length === 2 && want.every((w) => stored.some((f) => f.properties.Cod_SZF === w.code && f.properties.layer === "ZFPropusa" &&
        f.geometry.coordinates[0].length === w.ring.length && near(f.geometry.coordinates[0], w.ring))),
        "each stored zone's vertices equal ogr2ogr's within 1 mm, on the chosen target layer", JSON.stringify(stored).slice(0, 800));
      const types = stored.map((f) => f.properties.Tip_SZF);
      check(stored.length === 2 && !types.includes("ZFPropusa") && !types.includes("zone-noi") && types.includes("Scuar"),
        "Tip_SZF comes from the mapping, never from a layer name", JSON.stringify(types));

      // ---- a run that brings nothing is refused, with the reason ----
      const points = path.join(work, "puncte.geojson");
      writeFileSync(points, JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: { Cod_ZF: "ZF03" },
        geometry: { type: "Point", coordinates: written.features[0].geometry.coordinates[0][0] } }] }));
      await page.fill("#qv-import-cale", points);
      await page.click("#qv-import-citeste");
      await until("the points' layer", async () => (await page.locator('#qv-import-straturi select[data-sursa="puncte"]').count()) > 0, 10000)
        .catch(() => null);
      await until("the plan's layers among the targets", async () => (await page.locator('#qv-import-straturi[data-gata="true"]').count()) > 0, 20000)
        .catch(() => null);
      await page.selectOption('#qv-import-straturi select[data-sursa="puncte"]', "ZFPropusa");
      await page.click("#qv-import-ruleaza");
      const nothing = page.locator('#qv-import-raport .panou.eroare[data-cod="E_NOTHING_IMPORTED"]');
      await until("the refusal of a run that brings nothing", async () => (await nothing.count()) > 0, 20000).catch(() => null);
      const nothingText = (await nothing.count()) ? await nothing.innerText() : await page.locator("#qv-import-raport").innerText();
      check((await nothing.count()) === 1 && /(Nu a intrat nimic|Nothing went into)/.test(nothingText),
        "a run that brings nothing says so instead of succeeding", nothingText);
      check((await modelElements(ui)).elements.length === after.elements.length, "the refused run draws nothing");
      await shot("nimic");

      // ---- the map: the two new zones beside the plan ----
      await page.click('#qv-nav a[data-ruta="#/harta"]');
      await until("the map drawn", async () => (await page.locator('#qv-harta-incarcare[data-gata="true"]').count()) > 0 &&
        page.evaluate(() => window.qvHarta.randat()), 20000).catch(() => null);
      const onMap = await page.evaluate(() => window.qvHarta.desen().map((d) => d.uuid));
      check(stored.every((f) => onMap.includes(f.properties.featureUuid)), "the map draws both imported zones", JSON.stringify(onMap));
      await shot("harta");
      check(errors.length === 0, "the page raised no error", errors.join("; "));
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
