// The hand-in export of quorvia-host's demo project through the page's own call path (window.QV in
// Debian's headless chromium, on the main palette opened by the "open-palette" hook): a plan
// outline imported, two PDFs attached, "exportPackage" into a fresh folder, then the outputs
// checked with unzip, validate_gpkg.py, sqlite3 and Python's csv and json; a failure injected at
// the archive copy leaves the earlier deliverable unchanged (sha256sum), and bad input is refused
// without a trace.
//
// node export.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, getJson, hostOutput, loadChromium, missing, needPython, needTools, pagesOf, projectFolder, runInTempFolder, sql, startHost,
  stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node export.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["sqlite3", "sqlite3"], ["unzip", "unzip"], ["sha256sum", "coreutils"]]);
needPython("osgeo.gdal", "python3-gdal");
const validateGpkg = "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py";
if (!existsSync(validateGpkg)) missing(`${validateGpkg} (Debian package python3-gdal)`);



// The model's elements as the host's own plan interface lists them, with their layers' names.
async function modelElements(ui) {
  const model = await getJson(ui + "plan/model");
  const layerName = new Map(model.layers.map((l) => [l.index, l.name]));
  return { survey: model.survey, elements: model.elements.map((e) => ({ ...e, layerName: layerName.get(e.l) || "" })) };
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-export-test-", async (work) => {
  const dataRoot = path.join(work, "data");
  const files = path.join(work, "files");
  const deliver = path.join(work, "predare");
  const sha = (file) => execFileSync("sha256sum", [file], { encoding: "utf8" }).split(" ")[0];
  const py = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args], { encoding: "utf8" }).trim();
  execFileSync("/usr/bin/python3", [path.join(here, "..", "fixtures", "import", "make-sources.py"), files]);
  // The plan outline: one polygon around the fixture's two Stereo 70 squares, with the naming attributes.
  const planGpkg = path.join(files, "plan.gpkg");
  py(`
import sys
from osgeo import ogr, osr
src = ogr.Open(sys.argv[1])
minx, maxx, miny, maxy = src.GetLayerByName("ZFPropusa").GetExtent()
s = osr.SpatialReference(); s.ImportFromEPSG(3844)
ds = ogr.GetDriverByName("GPKG").CreateDataSource(sys.argv[2])
layer = ds.CreateLayer("plan", s, ogr.wkbPolygon)
for name in ("Judet", "UAT", "SIRUTA", "Data_aprob"):
    layer.CreateField(ogr.FieldDefn(name, ogr.OFTString))
f = ogr.Feature(layer.GetLayerDefn())
for name, value in (("Judet", "CJ"), ("UAT", "Cluj-Napoca"), ("SIRUTA", "54975"), ("Data_aprob", "2024-05-01")):
    f.SetField(name, value)
f.SetGeometry(ogr.CreateGeometryFromWkt("POLYGON ((%r %r,%r %r,%r %r,%r %r,%r %r))" % (
    minx - 5, miny - 5, maxx + 5, miny - 5, maxx + 5, maxy + 5, minx - 5, maxy + 5, minx - 5, miny - 5)))
layer.CreateFeature(f)
ds = None
`, path.join(files, "sources.gpkg"), planGpkg);
  const pdfs = ["Memoriu general", "Regulament local"].map((title) => {
    const file = path.join(files, `${title}.pdf`);
    writeFileSync(file, `%PDF-1.4\n% ${title}\n%%EOF\n`);
    return { file, title };
  });
  const notPdf = path.join(files, "scrisoare.pdf");
  writeFileSync(notPdf, "not a PDF at all\n");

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
      await until("window.QV", async () => page.evaluate(() => Boolean(window.QV && window.QV.exportPackage)));
      const call = async (name, arg) => JSON.parse(await page.evaluate(([n, a]) => window.QV[n](a), [name, JSON.stringify(arg)]));

      // The demo plan carries its outline: the one PlanSpatial feature names the deliverable.
      const folder = await until("the project folder", async () => projectFolder(dataRoot));
      const store = path.join(folder, "work.gpkg");
      const planRows = "SELECT count(*) FROM qv_features f JOIN qv_schema_layers l USING (layer_id) " +
        "WHERE l.name = 'PlanSpatial' AND f.state = 'active'";
      const stored = await until("the outline in work.gpkg", async () => sql(store, planRows) === "1", 20000).catch(() => false);
      check(stored, "work.gpkg holds one active PlanSpatial row", sql(store, planRows));
      // Its naming attributes, set through the palette's attribute editor.
      const planUuid = sql(store, planRows.replace("count(*)", "f.feature_uuid"));
      const named = await call("setAttributes", { featureUuid: planUuid,
        attributes: { Judet: "CJ", UAT: "Cluj-Napoca", SIRUTA: "54975", Data_aprob: "2024-05-01" } });
      check(named.ok === true, "setAttributes names the plan", JSON.stringify(named).slice(0, 300));
      const dated = await until("the approval date in work.gpkg", async () =>
        sql(store, planRows.replace("count(*)", "json_extract(f.attrs, '$.Data_aprob')")) === "2024-05-01", 20000).catch(() => false);
      check(dated, "work.gpkg holds the plan's approval date");

      // ---- two documents, then the deliverable ----
      for (const { file, title } of pdfs) {
        const r = await call("attachDocument", { path: file, subfolder: "2_Piese_scrise", title });
        check(r.ok === true, `attachDocument keeps "${title}"`, JSON.stringify(r));
      }
      const refused = await call("attachDocument", { path: notPdf, subfolder: "2_Piese_scrise", title: "Scrisoare" });
      check(refused.ok === false && refused.error.code === "E_INVALID", "a file that is no PDF is refused", JSON.stringify(refused));
      const listed = await call("listAttachments", {});
      check(listed.ok === true && listed.data.attachments.length === 2, "the list holds the two PDFs only", JSON.stringify(listed).slice(0, 300));

      const override = { reason: "predare de proba", user: "ana" };
      const done = await call("exportPackage", { outputDir: deliver, override });
      check(done.ok === true && done.data.rulepackId === "quorvia-demo-puz", "exportPackage builds the deliverable",
        JSON.stringify(done).slice(0, 600));
      const out = done.ok ? done.data.export : {};
      const zip = out.deliverableZip || path.join(deliver, "missing.zip");
      const name = path.basename(zip, ".zip");
      check(out.attachedDocuments === 2, "both documents are packed", String(out.attachedDocuments));
      const names = existsSync(deliver) ? readdirSync(deliver).sort() : [];
      check(JSON.stringify(names) === JSON.stringify([`${name}.zip`, "bilant_teritorial.csv", "raport.csv", "raport_export.json"]),
        "the output folder holds the archive and the three reports, nothing temporary", names.join(" "));
      let unzipOk = false;
      try { execFileSync("unzip", ["-tq", zip]); unzipOk = true; } catch { /* reported below */ }
      check(unzipOk, "unzip -t finds the archive sound");
      const unpacked = path.join(work, "unpacked");
      if (unzipOk) execFileSync("unzip", ["-q", zip, "-d", unpacked]);
      const entries = unzipOk ? execFileSync("unzip", ["-Z1", zip], { encoding: "utf8" }).trim().split("\n") : [];
      check(entries.every((e) => e.startsWith(`${name}/`)) && entries.includes(`${name}/2_Piese_scrise/Memoriu_general.pdf`) &&
        entries.includes(`${name}/2_Piese_scrise/Regulament_local.pdf`), "one root folder holding both documents", entries.join(" "));
      const gpkg = path.join(unpacked, name, "0_Seturi_date_spatiale", `${name}.gpkg`);
      let valid = "";
      try { execFileSync("/usr/bin/python3", [validateGpkg, gpkg], { encoding: "utf8" }); valid = "ok"; } catch (e) { valid = String(e.stdout || e.message); }
      check(valid === "ok", "validate_gpkg.py accepts the delivered GeoPackage", valid.slice(0, 400));
      check(existsSync(gpkg) && sql(gpkg, "PRAGMA integrity_check") === "ok" && sql(gpkg, "PRAGMA journal_mode") === "delete" &&
        !existsSync(`${gpkg}-wal`) && sql(gpkg, "SELECT count(*) FROM PlanSpatial") === "1",
        "sqlite3: sound, rollback journal, the one PlanSpatial row");
      const csvRows = py(`
import csv, json, sys
for name in ("raport.csv", "bilant_teritorial.csv"):
    with open(sys.argv[1] + "/" + name, encoding="utf-8-sig", newline="") as f:
        text = f.read()
    delim = ";" if name.startswith("bilant") else ","
    print(name, len(list(csv.reader(text.splitlines(), delimiter=delim))))
with open(sys.argv[1] + "/raport_export.json", encoding="utf-8") as f:
    text = f.read()
r = json.loads(text)
print("json", r["deliverableName"], list(r) == sorted(r), text.endswith(chr(10)))
`, deliver);
      check(/raport\.csv [1-9]/.test(csvRows) && /bilant_teritorial\.csv [1-9]/.test(csvRows) && csvRows.includes(`json ${name} True False`),
        "Python reads both CSV files and the export report (sorted keys, no trailing newline)", csvRows);

      // The demo plan has blockers: the override opened the gate, and the journal keeps it.
      const overrides = () => sql(path.join(folder, "journal.sqlite"), "SELECT count(*) FROM qv_history WHERE kind = 'export_override'");
      check(overrides() === "1", "journal.sqlite records the override once", overrides());

      // ---- a failure at the archive copy keeps the earlier deliverable ----
      const before = names.map((n) => sha(path.join(deliver, n)));
      const archive = path.join(folder, "Quorvia_Arhiva");
      rmSync(archive, { recursive: true, force: true });
      writeFileSync(archive, "in the way\n");
      const failed = await call("exportPackage", { outputDir: deliver, override });
      check(failed.ok === false && failed.error.code === "E_EXPORT_FAILED" && failed.data.rulepackId === "quorvia-demo-puz",
        "an export whose archive copy fails answers E_EXPORT_FAILED", JSON.stringify(failed).slice(0, 300));
      check(JSON.stringify(readdirSync(deliver).sort()) === JSON.stringify(names) &&
        JSON.stringify(names.map((n) => sha(path.join(deliver, n)))) === JSON.stringify(before),
        "the earlier deliverable is unchanged (sha256sum) and nothing temporary is left");
      rmSync(archive, { force: true });

      // ---- bad input: its code, and nothing lost ----
      const bad = [
        ["an empty output folder", { outputDir: "" }, "E_INVALID"],
        ["a blocked gate without a complete override", { outputDir: deliver, override: { reason: "fara autor" } }, null],
      ];
      for (const [what, request, code] of bad) {
        const reply = await call("exportPackage", request);
        check(reply.ok === false && (!code || reply.error.code === code) && reply.data.rulepackId === "quorvia-demo-puz",
          `${what} is refused`, JSON.stringify(reply).slice(0, 300));
      }
      check(JSON.stringify(names.map((n) => sha(path.join(deliver, n)))) === JSON.stringify(before),
        "refused exports lose nothing of the earlier deliverable");
      await page.screenshot({ path: path.join(outDir, "export.png") });
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
