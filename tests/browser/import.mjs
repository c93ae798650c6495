// Imports into quorvia-host's demo project through the page's own call path (window.QV in
// Debian's headless chromium, on the main palette opened by the "open-palette" hook): a plan
// import of a GeoPackage in EPSG:31700, context imports of a DXF drawing and of a GIS payload,
// then the batches listed, refreshed and dropped, and bad input refused without a trace.
// The inventory is checked against ogrinfo, the reprojected zones against ogr2ogr, the model's
// elements through the host's own plan interface, the rows of work.gpkg and journal.sqlite with
// sqlite3 and the context features' UUIDs against Python's hashlib.
//
// node import.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, getJson, hostOutput, loadChromium, needPython, needTools, pagesOf, projectFolder, runInTempFolder, sql, startHost,
  stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node import.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["ogrinfo", "gdal-bin"], ["ogr2ogr", "gdal-bin"], ["sqlite3", "sqlite3"]]);
needPython("osgeo.gdal, ezdxf, shapely", "python3-gdal, python3-ezdxf, python3-shapely");



// The model's elements as the host's own plan interface lists them, with their layers' names.
async function modelElements(ui) {
  const model = await getJson(ui + "plan/model");
  const layerName = new Map(model.layers.map((l) => [l.index, l.name]));
  return { survey: model.survey, elements: model.elements.map((e) => ({ ...e, layerName: layerName.get(e.l) || "" })) };
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-import-", async (work) => {
  const dataRoot = path.join(work, "data");
  const files = path.join(work, "files");
  for (const script of ["make-sources.py", "make-dxf.py", "make-context.py"])
    execFileSync("/usr/bin/python3", [path.join(here, "..", "fixtures", "import", script), files]);
  const gpkg = path.join(files, "sources.gpkg");
  const dxf = path.join(files, "parcels.dxf");
  const payload = path.join(files, "context-payload.geojson");

  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const origin = new URL(ui).origin;
    child.stdin.write("open-palette #/home\n");
    await until("the hook's answer", async () => hostOutput.out.includes("hook: open-palette #/home"));
    const pages = await until("the palette's page", async () => { const p = pagesOf(await getJson(ui + "state")); return p.length && p; });
    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
    try {
      const page = await browser.newPage({ viewport: { width: 420, height: 560 } });
      page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
      await page.goto(origin + pages[0]);
      await until("window.QV", async () => page.evaluate(() => Boolean(window.QV && window.QV.importRun)));
      const call = async (name, arg) => JSON.parse(await page.evaluate(([n, a]) => window.QV[n](a), [name, JSON.stringify(arg)]));

      const start = await modelElements(ui);

      // ---- plan import: inspection, then the palette's mapping ----
      const inspected = await call("importInspect", { path: gpkg });
      check(inspected.ok === true, "importInspect opens the GeoPackage", JSON.stringify(inspected).slice(0, 300));
      const layers = inspected.ok ? inspected.data.inventory.layers : [];
      const ogr = execFileSync("ogrinfo", ["-ro", "-so", "-al", gpkg], { encoding: "utf8" });
      const ogrLayers = [...ogr.matchAll(/Layer name: (\S+)\n(?:.*\n)*?Feature Count: (\d+)/g)].map((m) => `${m[1]}:${m[2]}`).sort();
      const ours = layers.map((l) => `${l.name}:${l.featureCount}`).sort();
      check(JSON.stringify(ours) === JSON.stringify(ogrLayers), "the inventory's layers and counts equal ogrinfo's",
        `ours ${ours.join(" ")}; ogrinfo ${ogrLayers.join(" ")}`);
      // GDAL reads the deprecated EPSG:31700 as its successor EPSG:3844, and so does the inventory.
      const zone = layers.find((l) => l.name === "zone31700");
      const zoneOgr = execFileSync("ogrinfo", ["-ro", "-so", gpkg, "zone31700"], { encoding: "utf8" });
      const zoneEpsg = [...zoneOgr.matchAll(/ID\["EPSG",(\d+)\]\]\s*$/gm)].map((m) => m[1]).pop();
      check(zone && zone.crs && zone.crs.sourceAuthority === `EPSG:${zoneEpsg}`,
        "the layer's coordinate system is the one ogrinfo identifies", `${JSON.stringify(zone?.crs)} vs EPSG:${zoneEpsg}`);

      const spec = inspected.ok ? inspected.data.mapping : { layers: [] };
      for (const l of spec.layers) {
        if (l.source === "zone31700") {
          Object.assign(l, { targetLayer: "ZFPropusa", action: "materialize", columnMap: [{ source: "Cod_ZF", target: "Cod_ZF" }] });
        } else {
          l.action = "skip";
        }
      }
      const plan = await call("importRun", { path: gpkg, mappingSpec: spec });
      check(plan.ok === true && plan.data.rulepackId === "quorvia-demo-puz",
        "importRun imports the plan under the demo rule pack", JSON.stringify(plan).slice(0, 400));
      const planCreated = plan.ok ? plan.data.report.totals.created : -1;
      check(planCreated === 2, "the two polygons of the EPSG:31700 layer are drawn", String(planCreated));
      const afterPlan = await modelElements(ui);
      const known = new Set(start.elements.map((e) => e.g));
      const drawn = afterPlan.elements.filter((e) => !known.has(e.g));
      check(drawn.length === planCreated, "the drawn zones are in the stand-in's model", `${drawn.length} new elements`);

      // Their outlines, back in Stereo 70 from the survey point, against ogr2ogr's reprojection.
      const reference = path.join(work, "zone3844.geojson");
      execFileSync("ogr2ogr", ["-f", "GeoJSON", "-t_srs", "EPSG:3844", "-lco", "COORDINATE_PRECISION=6", reference, gpkg, "zone31700"]);
      const want = JSON.parse(readFileSync(reference, "utf8")).features.filter((f) => f.geometry)
        .map((f) => f.geometry.coordinates[0].slice(0, -1));
      const got = drawn.map((e) => {
        const flat = (e.p.find((s) => s.k === "a") || { r: [[]] }).r[0];
        const ring = [];
        for (let k = 0; k + 1 < flat.length; k += 2)
          ring.push([flat[k] + afterPlan.survey.e - afterPlan.survey.x, flat[k + 1] + afterPlan.survey.n - afterPlan.survey.y]);
        return ring;
      });
      const near = (a, b) => a.length >= b.length && b.every(([x, y]) => a.some(([u, v]) => Math.hypot(u - x, v - y) <= 0.001));
      check(want.length === got.length && want.every((w) => got.some((g) => near(g, w))),
        "each drawn zone's vertices equal ogr2ogr -t_srs EPSG:3844 within 1 mm", JSON.stringify({ want, got }).slice(0, 600));

      // ---- context imports: a drawing and a payload ----
      const fromDxf = await call("importRun", { path: dxf, context: true, razaM: 60 });
      check(fromDxf.ok === true && fromDxf.data.razaDeLucruM === 60 && /^[0-9a-f-]{36}$/.test(fromDxf.data.sourceId),
        "importRun brings the drawing in as a context batch", JSON.stringify(fromDxf).slice(0, 300));
      const fromPayload = await call("importRun", { path: payload, context: true });
      check(fromPayload.ok === true && fromPayload.data.razaDeLucruM === 60 && !("reimprospatat" in fromPayload.data),
        "importRun brings the payload in with the last working radius", JSON.stringify(fromPayload).slice(0, 300));

      const listed = await call("contextList", {});
      const batches = listed.ok ? listed.data.batches : [];
      check(batches.length === 2 && batches.every((b) => b.staleness === "fresh") &&
        JSON.stringify(batches.map((b) => b.sourcePath).sort()) === JSON.stringify([dxf, payload].sort()),
        "contextList lists both batches, fresh", JSON.stringify(listed).slice(0, 500));
      const payloadIds = JSON.parse(readFileSync(payload, "utf8")).features.map((f) => f.properties.id).sort();
      const brought = await call("contextFeatureIds", {});
      check(brought.ok === true && payloadIds.every((id) => brought.data.ids.includes(id)),
        "contextFeatureIds names the payload's features", JSON.stringify({ ids: brought.data?.ids, stiut: brought.data?.stiut, error: brought.error }));

      const refreshed = await call("contextRefresh", { sourceId: fromPayload.data?.sourceId, razaM: 90 });
      check(refreshed.ok === true && refreshed.data.sourceId === fromPayload.data?.sourceId && refreshed.data.razaDeLucruM === 90,
        "contextRefresh re-reads the payload's batch with the new radius", JSON.stringify(refreshed).slice(0, 300));
      const dropped = await call("contextDrop", { sourceId: fromDxf.data?.sourceId });
      check(dropped.ok === true && dropped.data.rulepackId === "quorvia-demo-puz", "contextDrop removes the drawing's batch",
        JSON.stringify(dropped));
      const left = await call("contextList", {});
      check(left.ok === true && left.data.batches.length === 1 && left.data.batches[0].sourcePath === payload &&
        left.data.batches[0].razaM === 90 && left.data.razaPlanului === 90,
        "contextList keeps the payload's batch alone", JSON.stringify(left).slice(0, 400));
      // Only GeoJSON files name their features: with the drawing's batch gone the list is whole.
      const alone = await call("contextFeatureIds", {});
      check(alone.ok === true && JSON.stringify(alone.data.ids) === JSON.stringify(payloadIds) && alone.data.stiut === true &&
        alone.data.forme.features.length === payloadIds.length,
        "contextFeatureIds answers exactly the payload's features, complete", JSON.stringify({ ids: alone.data?.ids, stiut: alone.data?.stiut }));

      const folder = projectFolder(dataRoot);
      check(folder !== null, "the demo's project folder holds work.gpkg");
      const store = path.join(folder, "work.gpkg");
      const journal = path.join(folder, "journal.sqlite");
      const counts = () => ({
        sources: sql(store, "SELECT count(*) FROM qv_context_sources"),
        context: sql(store, "SELECT count(*) FROM qv_features WHERE origin = 'context'"),
        imports: sql(journal, "SELECT count(*) FROM qv_history WHERE kind = 'import'"),
      });
      const settled = counts();
      check(settled.sources === "1", "work.gpkg registers one context batch", settled.sources);
      check(settled.imports === "4", "journal.sqlite holds one import entry per run (plan, drawing, payload, refresh)", settled.imports);
      const expectedUuids = Object.values(JSON.parse(readFileSync(path.join(files, "context-payload.expected.json"), "utf8"))).sort();
      const storedUuids = sql(store, "SELECT feature_uuid FROM qv_features WHERE origin = 'context' ORDER BY feature_uuid").split("\n");
      check(JSON.stringify(storedUuids) === JSON.stringify(expectedUuids),
        "the payload's features are stored under the UUIDs hashlib gives their ids", `${storedUuids} vs ${expectedUuids}`);
      // The drawn zones reach the store through the sync once its quiet period has passed.
      const imported = await until("the drawn zones in work.gpkg", async () =>
        sql(store, "SELECT count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) WHERE l.name = 'ZFPropusa' " +
          "AND f.state = 'active' AND json_extract(f.attrs, '$.Cod_ZF') = 'L3'") === "1", 20000).catch(() => false);
      check(imported, "the imported zone coded L3 is an active ZFPropusa row of work.gpkg");

      // ---- bad input: a clear error and nothing written ----
      const elementsBefore = (await modelElements(ui)).elements.length;
      const bad = [
        ["importInspect", { path: "/vsicurl/http://127.0.0.1:9/x.gpkg", context: true }],
        ["importRun", { path: "/vsicurl/http://127.0.0.1:9/x.geojson", context: true }],
        ["importRun", { path: path.join(files, "notdxf.dxf"), context: true }],
        ["importRun", { path: path.join(files, "absent.geojson"), context: true }],
        ["importRun", { path: path.join(files, "truncated.gpkg"), mappingSpec: { layers: [{ source: "zone", targetLayer: "ZFPropusa" }] } }],
      ];
      for (const [route, request] of bad) {
        const reply = await call(route, request);
        check(reply.ok === false && typeof reply.error?.message === "string" && reply.error.message.length > 0,
          `${route} of ${path.basename(request.path)} answers a clear error`, JSON.stringify(reply));
      }
      check(JSON.stringify(counts()) === JSON.stringify(settled), "refused imports write no store or journal rows", JSON.stringify(counts()));
      check((await modelElements(ui)).elements.length === elementsBefore, "refused imports draw nothing");
      await page.screenshot({ path: path.join(outDir, "import.png") });
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
