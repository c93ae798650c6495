// The add-on's page, measured by hand (not part of CI): the time from the page's load to the map
// drawn, for the demo project and for a project of 20,000 generated zones, each against loading
// the same page on a screen without a map; and the median round trip of a small QV call against
// the same request sent straight to the host's call address from the same page.
//
// node bench/ui/page.mjs QUORVIA_HOST LIBQUORVIA_SO [ZONES]
// (after a build: node bench/ui/page.mjs build/host/app/quorvia-host build/src/addon/libquorvia.so)

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launchBrowser, loadChromium, openMainPalette, startHost, stopHost, until } from "../../tests/browser/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, zonesArg] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary) {
  console.error("usage: node bench/ui/page.mjs QUORVIA_HOST LIBQUORVIA_SO [ZONES]");
  process.exit(2);
}
const zones = Number(zonesArg || 20000);
const RUNS = 5;
const CALLS = 200;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const { chromium, chromiumPath } = loadChromium();
const work = mkdtempSync(path.join(tmpdir(), "qv-bench-ui-"));
const { child, ui } = await startHost(hostProgram, path.resolve(addOnLibrary), path.join(work, "data"));
const browser = await launchBrowser(chromium, chromiumPath);
try {
  const { page, call, address: opened } = await openMainPalette(browser, ui, { width: 1200, height: 900 });
  const address = (hash) => opened.replace(/#.*$/, "") + hash;

  // From the navigation's start to the map drawn: every page of features loaded ("data-gata"),
  // one drawn feature per feature, and OpenLayers' drawing of them complete ("rendercomplete").
  async function loadToMap(count) {
    await page.goto("about:blank");
    await page.goto(address("#/harta"));
    const h = await page.waitForFunction((n) => document.querySelector('#qv-harta-incarcare[data-gata="true"]') && window.qvHarta &&
      window.qvHarta.randat() && window.qvHarta.numar() >= n && performance.now(), count, { polling: "raf", timeout: 600000 });
    return h.jsonValue();
  }
  async function loadPlain() {
    await page.goto("about:blank");
    await page.goto(address("#/wizard/setup"));
    const h = await page.waitForFunction(() => document.querySelector("#qv-pachete") && performance.now(), null, { polling: "raf" });
    return h.jsonValue();
  }
  async function measureLoad(label) {
    const count = (await call("mapFeatures")).data.features.length;
    const map = [], plain = [];
    for (let i = 0; i < RUNS; ++i) { plain.push(await loadPlain()); map.push(await loadToMap(count)); }
    const [m, p] = [median(map), median(plain)];
    console.log(`${label}: ${count} features, load to map drawn ${m.toFixed(0)} ms (median of ${RUNS}), ` +
      `a screen without the map ${p.toFixed(0)} ms, ratio ${(m / p).toFixed(2)}`);
  }

  await until("the demo project", async () => (await call("mapFeatures")).data.features.length > 0, 30000);
  await measureLoad("demo project");

  // A small call through window.QV (the page's path: text in, envelope parsed) against the same
  // request posted straight to the host's call address.
  await page.goto(address("#/wizard/setup"));
  const rt = await page.evaluate((n) => {
    const base = new URL("./", location.href).href;
    const direct = () => { const x = new XMLHttpRequest(); x.open("POST", base + "call/getHostTheme", false); x.send("{}"); return x.responseText; };
    const viaQv = () => JSON.parse(window.QV.getHostTheme("{}"));
    if (JSON.parse(direct()).ok !== true) throw new Error("the direct call failed: " + direct());
    const times = { qv: [], direct: [] };
    for (let i = 0; i < n; ++i) {
      let t0 = performance.now(); viaQv(); times.qv.push(performance.now() - t0);
      t0 = performance.now(); direct(); times.direct.push(performance.now() - t0);
    }
    return times;
  }, CALLS);
  const [q, d] = [median(rt.qv), median(rt.direct)];
  console.log(`QV round trip (getHostTheme): median ${(q * 1000).toFixed(0)} µs over ${CALLS} calls, direct ${(d * 1000).toFixed(0)} µs, ratio ${(q / d).toFixed(2)}`);

  // The generated project: that many 50-vertex polygons in Stereo 70, imported as proposed zones.
  const files = path.join(work, "files");
  mkdirSync(files, { recursive: true });
  execFileSync("/usr/bin/python3", [path.join(here, "..", "..", "tests", "fixtures", "import", "make-sources.py"), files, String(zones), "3844"]);
  const source = path.join(files, "many3844.gpkg");
  const inspected = await call("importInspect", { path: source });
  if (!inspected.ok) throw new Error("importInspect: " + JSON.stringify(inspected.error));
  const mapping = inspected.data.mapping;
  for (const l of mapping.layers) { if (l.source === "parcele") { l.action = "materialize"; l.targetLayer = "ZFPropusa"; } }
  const run = await call("importRun", { path: source, mappingSpec: mapping });
  if (!run.ok) throw new Error("importRun: " + JSON.stringify(run.error));
  await measureLoad(`generated project (${zones} zones imported)`);
} finally {
  await browser.close();
  await stopHost(child);
  rmSync(work, { recursive: true, force: true });
}
